#include "linux/file_manager/front_folder_query.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "linux/file_manager/open_windows_reply.hpp"
#include "linux/file_manager/file_uri.hpp"
#include "linux/file_manager/front_file_manager_window.hpp"

namespace tvl {

namespace {

const FrontFolderAnswer kNoFolder{.folder = std::nullopt, .refused = false};
const FrontFolderAnswer kRefused{.folder = std::nullopt, .refused = true};

// One spelling per location, so that the tracker compares them as text.
std::vector<FileManagerWindow> normalised(std::vector<FileManagerWindow> windows) {
    for (auto& window : windows) {
        for (auto& location : window.locations) location = normalisedLocation(location);
    }
    return windows;
}

ShownLocation normalised(ShownLocation shown) {
    shown.location = normalisedLocation(shown.location);
    if (shown.windowsAfter) shown.windowsAfter = normalised(std::move(*shown.windowsAfter));
    return shown;
}

std::size_t windowsWithLocations(const std::vector<FileManagerWindow>& windows) {
    return static_cast<std::size_t>(
        std::ranges::count_if(windows, [](const FileManagerWindow& window) { return !window.locations.empty(); }));
}

FrontFolderAnswer answerFor(const std::optional<std::string>& location) {
    if (!location) return kNoFolder;
    return {.folder = folderTextFor(*location), .refused = false};
}

}  // namespace

FrontFolderQuery::FrontFolderQuery(ShownFolders& shown, std::unique_ptr<X11WindowStackReader> windowStack)
    : shown{shown},
      bus{sessionBusAddresses(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"))},
      windowStack{std::move(windowStack)} {}

struct FrontFolderQuery::ReplyWindows {
    AppliedReply reply;
    std::vector<FileManagerWindow> locations;
};

std::uint64_t FrontFolderQuery::issueTicket() {
    const std::lock_guard lock{mutex};
    return ++lastIssued;
}

FrontFolderAnswer FrontFolderQuery::askFrontFolder() {
    const auto ticket = issueTicket();
    auto read = this->read(bus.call(openWindowsQuery(), kFileManagerCallTimeout), ticket);
    catchUpUnlessLooking(read);
    if (auto* answer = std::get_if<FrontFolderAnswer>(&read)) return *answer;
    return choose(std::get<ReplyWindows>(std::move(read)), ticket);
}

std::variant<FrontFolderAnswer, FrontFolderQuery::ReplyWindows> FrontFolderQuery::read(DbusCallResult result,
                                                                                       std::uint64_t ticket) {
    if (std::holds_alternative<DbusFailure>(result)) return kNoFolder;
    auto& reply = std::get<DbusMessage>(result);
    if (reply.is(DbusMessageType::error)) {
        return reply.errorName == dbusErrorName(DbusError::accessDenied) ? kRefused : kNoFolder;
    }
    {
        const std::lock_guard lock{mutex};
        if (ticket > lastApplied && lastReply && lastReply->isRepeatedBy(reply) && !shown.hasShown()) {
            lastApplied = ticket;
            return answerFor(tracker.lastFront());
        }
    }
    auto windows = openWindowsFromReply(reply);
    if (!windows) return kNoFolder;
    auto locations = normalised(std::move(*windows));
    // With one window there is nothing to choose.
    const bool consultsWindowStack = windowStack && windowsWithLocations(locations) > 1;
    return ReplyWindows{.reply = {.sender = std::move(reply.sender),
                                  .signature = std::move(reply.signature),
                                  .bigEndian = reply.bigEndian,
                                  .body = std::move(reply.body),
                                  .consultedWindowStack = consultsWindowStack},
                        .locations = std::move(locations)};
}

FrontFolderAnswer FrontFolderQuery::choose(ReplyWindows windows, std::uint64_t ticket) {
    // Read outside the lock: overlapping queries wait on the X server, not on
    // each other's replies. The reply's sender is the unique name that owns
    // the file manager's name: its windows say so.
    std::optional<X11WindowStack> stack;
    if (windows.reply.consultedWindowStack) stack = windowStack->read(windows.reply.sender);
    return apply(std::move(windows), ticket, stack);
}

FrontFolderAnswer FrontFolderQuery::apply(ReplyWindows windows, std::uint64_t ticket,
                                          const std::optional<X11WindowStack>& stack) {
    std::optional<std::string> frontWindow;
    if (stack) frontWindow = frontFileManagerWindow(*stack, windows.reply.sender, windows.locations);

    const std::lock_guard lock{mutex};
    if (ticket < lastApplied) return answerFor(tracker.lastFront());
    lastApplied = ticket;
    lastReply = std::move(windows.reply);
    std::optional<ShownLocation> shownLocation;
    if (auto folder = shown.takeShown()) shownLocation = normalised(std::move(*folder));
    return answerFor(tracker.front(std::move(windows.locations), std::move(shownLocation), frontWindow));
}

void FrontFolderQuery::waitOnMainLoop(MainLoopWaits* mainLoopWaits, Dispatch* queues) {
    inFlight.reset();
    mainLoop.reset();
    waits = mainLoopWaits;
    dispatch = queues;
}

void FrontFolderQuery::askFrontFolderOnMainLoop(std::function<void(FrontFolderAnswer)> answered) {
    if (waits == nullptr) return;
    if (!mainLoop && !inFlight) {
        if (auto connection = bus.takeIdle()) {
            const int socket = connection->descriptor();
            auto readable = waits->whenReadable(socket, [this] { onReadable(); });
            mainLoop = std::make_unique<MainLoopConnection>(
                MainLoopConnection{.connection = std::move(connection), .readable = std::move(readable)});
        }
    }
    if (!mainLoop || inFlight) {
        askInBackground(std::move(answered));
        return;
    }
    const auto ticket = issueTicket();
    if (mainLoop->connection->start(openWindowsQuery())) {
        // The bus has gone, or cannot take the call now: a fresh connection is set up off this thread.
        mainLoop.reset();
        askInBackground(std::move(answered));
        return;
    }
    inFlight = CallInFlight{.deadline = waits->after(kFileManagerCallTimeout, [this] { onDeadline(); }),
                            .answered = std::move(answered),
                            .ticket = ticket};
}

void FrontFolderQuery::onReadable() {
    if (!mainLoop) return;
    auto result = mainLoop->connection->proceed();
    if (!result) return;
    // Spent: dropped from within its own wait, which may be.
    if (mainLoop->connection->spent()) mainLoop.reset();
    if (!inFlight) return;
    auto call = std::move(*inFlight);
    inFlight.reset();
    answerOnMainLoop(std::move(*result), std::move(call));
}

void FrontFolderQuery::onDeadline() {
    if (!inFlight) return;
    auto call = std::move(*inFlight);
    inFlight.reset();
    // Its reply may still come: the connection is out of step, and goes.
    mainLoop.reset();
    answerOnMainLoop(DbusFailure::timedOut, std::move(call));
}

void FrontFolderQuery::answerOnMainLoop(DbusCallResult result, CallInFlight call) {
    auto read = this->read(std::move(result), call.ticket);
    catchUpUnlessLooking(read);
    if (auto* answer = std::get_if<FrontFolderAnswer>(&read)) {
        call.answered(*answer);
        return;
    }
    auto& windows = std::get<ReplyWindows>(read);
    if (!windows.reply.consultedWindowStack) {
        call.answered(apply(std::move(windows), call.ticket, std::nullopt));
        return;
    }
    // What the X server showed at the last look, when it has reported no change since, costs no wait.
    if (const auto stack = windowStack->readIfUnchanged(windows.reply.sender)) {
        call.answered(apply(std::move(windows), call.ticket, stack));
        return;
    }
    // The X server may be slow to answer: it is read on a background thread.
    auto look = [this, windows = std::move(windows), ticket = call.ticket]() mutable {
        return choose(std::move(windows), ticket);
    };
    answerInBackground(std::move(look), std::move(call.answered));
}

void FrontFolderQuery::askInBackground(std::function<void(FrontFolderAnswer)> answered) {
    answerInBackground([this] { return askFrontFolder(); }, std::move(answered));
}

void FrontFolderQuery::answerInBackground(std::function<FrontFolderAnswer()> work,
                                          std::function<void(FrontFolderAnswer)> answered) {
    // The queues by value: the worker must not read what the main thread may reset.
    dispatch->asyncGlobal(QualityOfService::utility,
                          [queues = dispatch, work = std::move(work), answered = std::move(answered)]() mutable {
                              auto answer = work();
                              queues->async([answered = std::move(answered), answer = std::move(answer)] {
                                  answered(answer);
                              });
                          });
}

void FrontFolderQuery::catchUpUnlessLooking(const std::variant<FrontFolderAnswer, ReplyWindows>& read) {
    // A look takes in the X server's news itself; without one it is taken in
    // here, so that none piles up on the connection between looks.
    const auto* windows = std::get_if<ReplyWindows>(&read);
    if (windowStack && !(windows != nullptr && windows->reply.consultedWindowStack)) windowStack->catchUp();
}

}  // namespace tvl
