#include "linux/file_manager/front_folder_query.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "linux/dbus/dbus_protocol.hpp"
#include "linux/dbus/dbus_reader.hpp"
#include "linux/file_manager/file_manager_interface.hpp"
#include "linux/file_manager/file_uri.hpp"
#include "linux/file_manager/focused_resource_reply.hpp"
#include "linux/file_manager/front_file_manager_window.hpp"
#include "linux/file_manager/open_windows_reply.hpp"
#include "linux/file_manager/source_change.hpp"
#include "linux/file_manager/window_properties.hpp"

namespace tvl {

namespace {

const FrontFolderAnswer kNoFolder{.folder = std::nullopt, .refused = false};
const FrontFolderAnswer kRefused{.folder = std::nullopt, .refused = true};

// A source found only because those before it were missing is trusted this
// long before they are asked again.
constexpr std::chrono::seconds kFallbackSourceKept{60};

// The one "window" of a source that reports only the resource in front.
constexpr const char* kFocusedResourceKey = "focused";

// The peer has no such object, interface, method or property: the next source is asked.
bool answersNoSuchSource(const DbusCallResult& result) {
    const auto* reply = std::get_if<DbusMessage>(&result);
    return reply != nullptr && reply->is(DbusMessageType::error) && saysNoSuchSource(reply->errorName);
}

// A local folder that exists now: the activity manager reports files and
// other programs' resources alike.
bool isLocalFolder(std::string_view uri) {
    const auto path = pathFromFileUri(uri);
    std::error_code error;
    return path && std::filesystem::is_directory(*path, error);
}

// The process of the file manager's name's owner, asked of the bus.
DbusMethodCall fileManagerProcessQuery() {
    return {.destination = kDbusBusName,
            .path = kDbusBusPath,
            .interface = kDbusBusInterface,
            .member = "GetConnectionUnixProcessID",
            .arguments = {kFileManagerName},
            .noAutoStart = false};
}

// Its process id; nothing when the bus cannot tell.
std::optional<std::uint32_t> processIn(const DbusMessage& reply) {
    if (!reply.is(DbusMessageType::methodReturn) || reply.signature != "u") return std::nullopt;
    DbusReader reader{reply.body, reply.bigEndian};
    return reader.uint32();
}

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
    : shown{shown}, bus{sessionBusAddresses(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"))},
      windowStack{std::move(windowStack)} {}

struct FrontFolderQuery::ReplyWindows {
    AppliedReply reply;
    std::vector<FileManagerWindow> locations;
    // The key of the window in front as the file manager itself reports it,
    // "" when it knows none; nothing when it does not report one.
    std::optional<std::string> reportedFront;
};

std::uint64_t FrontFolderQuery::issueTicket() {
    const std::lock_guard lock{mutex};
    return ++lastIssued;
}

std::optional<FrontFolderSource> FrontFolderQuery::rememberedSource() {
    const std::lock_guard lock{mutex};
    const bool isFallback = answeringSource && *answeringSource != frontFolderSources().front().source;
    if (isFallback && std::chrono::steady_clock::now() - answeringSourceFound > kFallbackSourceKept) {
        answeringSource.reset();
    }
    return answeringSource;
}

void FrontFolderQuery::remember(std::optional<FrontFolderSource> source) {
    const std::lock_guard lock{mutex};
    if (source == answeringSource) return;
    answeringSource = source;
    answeringSourceFound = std::chrono::steady_clock::now();
}

std::pair<FrontFolderSource, DbusCallResult> FrontFolderQuery::askSources() {
    const auto remembered = rememberedSource();
    if (remembered) {
        auto result = bus.call(readCallFor(*remembered), kFileManagerCallTimeout);
        if (!answersNoSuchSource(result)) return {*remembered, std::move(result)};
        remember(std::nullopt);
    }
    std::optional<std::pair<FrontFolderSource, DbusCallResult>> last;
    for (const auto& description : frontFolderSources()) {
        if (description.source == remembered) continue;
        last.emplace(description.source, bus.call(readCallFor(description.source), kFileManagerCallTimeout));
        if (!answersNoSuchSource(last->second)) break;
    }
    return std::move(*last);
}

FrontFolderAnswer FrontFolderQuery::askFrontFolder() {
    const auto ticket = issueTicket();
    auto [source, result] = askSources();
    checkAnnouncer(source, result);
    auto read = this->read(source, std::move(result), ticket);
    catchUpUnlessLooking(read);
    if (auto* answer = std::get_if<FrontFolderAnswer>(&read)) return *answer;
    return choose(std::get<ReplyWindows>(std::move(read)), ticket);
}

std::variant<FrontFolderAnswer, FrontFolderQuery::ReplyWindows> FrontFolderQuery::read(FrontFolderSource source,
                                                                                       DbusCallResult result,
                                                                                       std::uint64_t ticket) {
    if (std::holds_alternative<DbusFailure>(result)) return kNoFolder;
    auto& reply = std::get<DbusMessage>(result);
    if (reply.is(DbusMessageType::error)) {
        return reply.errorName == dbusErrorName(DbusError::accessDenied) ? kRefused : kNoFolder;
    }
    remember(source);
    {
        const std::lock_guard lock{mutex};
        lastAnswerer = Answerer{.source = source, .sender = reply.sender};
    }
    if (source == FrontFolderSource::activityManager) return readFocusedResource(reply, ticket);
    return readWindows(source, std::move(reply), ticket);
}

FrontFolderAnswer FrontFolderQuery::readFocusedResource(const DbusMessage& reply, std::uint64_t ticket) {
    const auto uri = focusedResourceFrom(reply);
    if (!uri || !isLocalFolder(*uri)) return kNoFolder;
    // The activity manager keeps the last resource after the file manager
    // has gone, and reports every KDE program's: the file manager must still
    // be there, and on X its window in front.
    const auto process = bus.call(fileManagerProcessQuery(), kFileManagerCallTimeout);
    const auto* processReply = std::get_if<DbusMessage>(&process);
    if (processReply == nullptr) return kNoFolder;
    const auto& error = processReply->errorName;
    if (error == dbusErrorName(DbusError::nameHasNoOwner) || error == dbusErrorName(DbusError::serviceUnknown)) {
        return kNoFolder;
    }
    if (windowStack && !frontMayBeFileManagers(windowStack->readActiveWindowProcess(), processIn(*processReply))) {
        return kNoFolder;
    }
    std::vector<FileManagerWindow> focused{{.id = kFocusedResourceKey, .locations = {normalisedLocation(*uri)}}};
    const std::lock_guard lock{mutex};
    if (ticket < lastApplied) return answerFor(tracker.lastFront());
    lastApplied = ticket;
    lastReply.reset();
    std::optional<ShownLocation> shownLocation;
    if (auto folder = shown.takeShown()) shownLocation = normalised(std::move(*folder));
    return answerFor(tracker.front(std::move(focused), std::move(shownLocation), std::string{kFocusedResourceKey}));
}

std::variant<FrontFolderAnswer, FrontFolderQuery::ReplyWindows> FrontFolderQuery::readWindows(FrontFolderSource source,
                                                                                              DbusMessage reply,
                                                                                              std::uint64_t ticket) {
    const auto stackVersion = standingWindowStackVersion(reply.sender);
    {
        const std::lock_guard lock{mutex};
        if (ticket > lastApplied && lastReply && lastReply->isRepeatedBy(reply, stackVersion) && !shown.hasShown()) {
            lastApplied = ticket;
            return answerFor(tracker.lastFront());
        }
    }
    std::optional<std::vector<FileManagerWindow>> windows;
    std::optional<std::string> reportedFront;
    if (source == FrontFolderSource::extensionWindows) {
        auto properties = windowPropertiesFromGetAllReply(reply);
        if (!properties) return kNoFolder;
        windows = std::move(properties->windows);
        reportedFront = properties->frontWindow.value_or("");
    } else {
        windows = openWindowsFromReply(reply);
    }
    if (!windows) return kNoFolder;
    auto locations = normalised(std::move(*windows));
    // With one window there is nothing to choose; a file manager that says
    // which window is in front is taken at its word.
    const bool consultsWindowStack = windowStack && !reportedFront && windowsWithLocations(locations) > 1;
    return ReplyWindows{.reply = {.sender = std::move(reply.sender),
                                  .signature = std::move(reply.signature),
                                  .bigEndian = reply.bigEndian,
                                  .body = std::move(reply.body),
                                  .consultedWindowStack = consultsWindowStack,
                                  .windowStackVersion = std::nullopt},
                        .locations = std::move(locations),
                        .reportedFront = std::move(reportedFront)};
}

std::optional<std::uint64_t> FrontFolderQuery::standingWindowStackVersion(const std::string& owner) {
    {
        const std::lock_guard lock{mutex};
        if (!lastReply || !lastReply->consultedWindowStack) return std::nullopt;
    }
    return windowStack->versionIfUnchanged(owner);
}

FrontFolderAnswer FrontFolderQuery::choose(ReplyWindows windows, std::uint64_t ticket) {
    // Read outside the lock: overlapping queries wait on the X server, not on
    // each other's replies. The reply's sender is the unique name that owns
    // the file manager's name: its windows say so.
    std::optional<X11WindowStackLook> look;
    if (windows.reply.consultedWindowStack) look = windowStack->read(windows.reply.sender);
    return apply(std::move(windows), ticket, look);
}

FrontFolderAnswer FrontFolderQuery::apply(ReplyWindows windows, std::uint64_t ticket,
                                          const std::optional<X11WindowStackLook>& look) {
    std::optional<std::string> frontWindow;
    // Our extension names the window in front and lists each window's shown tab first.
    auto tabs = FrontLocationTracker::Tabs::unordered;
    if (windows.reportedFront && !windows.reportedFront->empty()) {
        frontWindow = *windows.reportedFront;
        tabs = FrontLocationTracker::Tabs::shownFirst;
    }
    if (look) {
        frontWindow = frontFileManagerWindow(look->stack, windows.reply.sender, windows.locations);
        windows.reply.windowStackVersion = look->version;
    }

    const std::lock_guard lock{mutex};
    if (ticket < lastApplied) return answerFor(tracker.lastFront());
    lastApplied = ticket;
    lastReply = std::move(windows.reply);
    std::optional<ShownLocation> shownLocation;
    if (auto folder = shown.takeShown()) shownLocation = normalised(std::move(*folder));
    return answerFor(tracker.front(std::move(windows.locations), std::move(shownLocation), frontWindow, tabs));
}

void FrontFolderQuery::waitOnMainLoop(MainLoopWaits* mainLoopWaits, Dispatch* queues) {
    inFlight.reset();
    dropMainLoop();
    waits = mainLoopWaits;
    dispatch = queues;
}

void FrontFolderQuery::dropMainLoop() {
    mainLoop.reset();
    // Its subscription goes with it: nothing is known to be unchanged any more.
    subscription.reset();
    pendingValue.reset();
    askRule.lost();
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
    if (mainLoop && !inFlight) {
        takeInSignals();
        const auto pass = askRule.decide(std::chrono::steady_clock::now(), shown.hasShown());
        if (pass != FrontFolderPass::ask && answerFromSignals(pass, answered)) return;
    }
    // Once answered, the source that answered is followed, and the ask rule
    // knows the source was read in full.
    const auto askedAt = std::chrono::steady_clock::now();
    answered = [this, askedAt, answered = std::move(answered)](const FrontFolderAnswer& answer) {
        followAnswerer(askedAt);
        answered(answer);
    };
    // Only a source known to answer, and answering as the file manager, is
    // asked from here: finding one takes several calls, and the activity
    // manager's answer is checked against the file system.
    const auto source = rememberedSource();
    if (!mainLoop || inFlight || !source || !describe(*source).answersAsFileManager) {
        askInBackground(std::move(answered));
        return;
    }
    const auto ticket = issueTicket();
    if (mainLoop->connection->start(readCallFor(*source))) {
        // The bus has gone, or cannot take the call now: a fresh connection is set up off this thread.
        dropMainLoop();
        askInBackground(std::move(answered));
        return;
    }
    inFlight = CallInFlight{.deadline = waits->after(kFileManagerCallTimeout, [this] { onDeadline(); }),
                            .answered = std::move(answered),
                            .ticket = ticket,
                            .source = *source};
}

void FrontFolderQuery::onReadable() {
    if (!mainLoop) return;
    auto result = mainLoop->connection->proceed();
    if (!result) return;
    // Closed: dropped from within its own wait, which may be.
    if (mainLoop->connection->closed()) dropMainLoop();
    if (!inFlight) return;
    auto call = std::move(*inFlight);
    inFlight.reset();
    // The reply tells how the windows stood after every change announced
    // before it: such a change, taken later, would put an older value back.
    if (mainLoop && subscription) {
        for (const auto& signal : mainLoop->connection->takeSignalsBeforeLastReply().received) {
            if (sourceChangeIn(signal, subscription->source, subscription->sender).kind != SourceChange::Kind::none) {
                askRule.changedBeforeRead();
            }
        }
        pendingValue.reset();
    }
    answerOnMainLoop(std::move(*result), std::move(call));
}

void FrontFolderQuery::onDeadline() {
    if (!inFlight) return;
    auto call = std::move(*inFlight);
    inFlight.reset();
    // Its reply may still come: the connection is out of step, and goes.
    dropMainLoop();
    answerOnMainLoop(DbusFailure::timedOut, std::move(call));
}

void FrontFolderQuery::answerOnMainLoop(DbusCallResult result, CallInFlight call) {
    if (answersNoSuchSource(result)) {
        // The file manager changed: the sources are looked for afresh.
        remember(std::nullopt);
        askInBackground(std::move(call.answered));
        return;
    }
    auto read = this->read(call.source, std::move(result), call.ticket);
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
    if (const auto look = windowStack->readIfUnchanged(windows.reply.sender)) {
        call.answered(apply(std::move(windows), call.ticket, look));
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
    dispatch->asyncGlobal(QualityOfService::utility, [queues = dispatch, work = std::move(work),
                                                      answered = std::move(answered)]() mutable {
        auto answer = work();
        queues->async([answered = std::move(answered), answer = std::move(answer)] { answered(answer); });
    });
}

void FrontFolderQuery::catchUpUnlessLooking(const std::variant<FrontFolderAnswer, ReplyWindows>& read) {
    // A look takes in the X server's events itself; without one it is taken in
    // here, so that none piles up on the connection between looks.
    const auto* windows = std::get_if<ReplyWindows>(&read);
    if (windowStack && !(windows != nullptr && windows->reply.consultedWindowStack)) windowStack->catchUp();
}

void FrontFolderQuery::followAnswerer(std::chrono::steady_clock::time_point askedAt) {
    std::optional<Answerer> answerer;
    {
        const std::lock_guard lock{mutex};
        answerer = lastAnswerer;
    }
    if (!answerer) return;
    // A source answered: it was read in full.
    askRule.asked(askedAt);
    if (!mainLoop || !mainLoop->connection->canStartWithoutWaiting()) return;
    {
        const std::lock_guard lock{mutex};
        lastAnswerer.reset();
    }
    if (subscription && subscription->source == answerer->source && subscription->sender == answerer->sender) {
        return;
    }
    auto& connection = *mainLoop->connection;
    if (subscription) connection.unsubscribe(subscription->rule);
    subscription.reset();
    pendingValue.reset();
    auto rule = changeMatchRule(answerer->source, answerer->sender);
    if (!connection.subscribe(rule)) {
        dropMainLoop();
        return;
    }
    const auto followed = connection.followedOwner();
    subscription = Subscription{.source = answerer->source,
                                .sender = std::move(answerer->sender),
                                .rule = std::move(rule),
                                .fileManagerOwner = followed ? std::string{followed->owner} : std::string{}};
    askRule.following(announcesChanges(subscription->source, subscription->sender));
}

void FrontFolderQuery::checkAnnouncer(FrontFolderSource source, const DbusCallResult& result) {
    const auto& name = describe(source).announcerName;
    const auto* reply = std::get_if<DbusMessage>(&result);
    if (name.empty() || reply == nullptr || !reply->is(DbusMessageType::methodReturn)) return;
    {
        const std::lock_guard lock{mutex};
        if (checkedAnnouncer && checkedAnnouncer->sender == reply->sender) return;
    }
    const DbusMethodCall ownerQuery{.destination = kDbusBusName,
                                    .path = kDbusBusPath,
                                    .interface = kDbusBusInterface,
                                    .member = "GetNameOwner",
                                    .arguments = {std::string{name}},
                                    .noAutoStart = false};
    const auto owner = bus.call(ownerQuery, kFileManagerCallTimeout);
    const auto* ownerReply = std::get_if<DbusMessage>(&owner);
    if (ownerReply == nullptr) return;
    bool known = false;
    if (ownerReply->is(DbusMessageType::methodReturn) && ownerReply->signature == "s") {
        known = DbusReader{ownerReply->body, ownerReply->bigEndian}.string() == std::string_view{reply->sender};
    }
    const std::lock_guard lock{mutex};
    checkedAnnouncer = Announcer{.sender = reply->sender, .known = known};
}

bool FrontFolderQuery::announcesChanges(FrontFolderSource source, const std::string& sender) {
    const auto& description = describe(source);
    if (!description.announcesChanges || description.announcerName.empty()) return description.announcesChanges;
    const std::lock_guard lock{mutex};
    return checkedAnnouncer && checkedAnnouncer->sender == sender && checkedAnnouncer->known;
}

void FrontFolderQuery::takeInSignals() {
    auto signals = mainLoop->connection->takeSignals();
    if (signals.lost) askRule.changedWithoutValue();
    if (subscription) {
        for (const auto& signal : signals.received) {
            auto change = sourceChangeIn(signal, subscription->source, subscription->sender);
            if (change.kind == SourceChange::Kind::withValue) {
                pendingValue = std::move(change.value);
                askRule.changedWithValue();
            } else if (change.kind == SourceChange::Kind::withoutValue) {
                askRule.changedWithoutValue();
            }
        }
        // The bus's signals of the file manager's name, which the connection follows.
        const auto followed = mainLoop->connection->followedOwner();
        if (followed && followed->name == kFileManagerName && followed->owner != subscription->fileManagerOwner) {
            subscription->fileManagerOwner = followed->owner;
            askRule.ownerChanged();
        }
    }
    if (!windowStack) return;
    // The owner whose windows the last guess looked at, when it did.
    std::optional<std::string> consultedFor;
    {
        const std::lock_guard lock{mutex};
        if (lastReply && lastReply->consultedWindowStack) consultedFor = lastReply->sender;
    }
    // Asking the reader takes in the X server's events too.
    if (!consultedFor) {
        windowStack->catchUp();
    } else if (!windowStack->versionIfUnchanged(*consultedFor)) {
        askRule.frontWindowMayHaveChanged();
    }
}

bool FrontFolderQuery::answerFromSignals(FrontFolderPass pass, const std::function<void(FrontFolderAnswer)>& answered) {
    FrontFolderAnswer answer;
    if (pass == FrontFolderPass::takeValue) {
        if (!pendingValue || !subscription || !pendingValue->windows) return false;
        auto value = std::move(*pendingValue);
        pendingValue.reset();
        auto locations = normalised(std::move(*value.windows));
        std::optional<std::string> reportedFront;
        if (subscription->source == FrontFolderSource::extensionWindows) reportedFront = value.frontWindow.value_or("");
        const bool consultsWindowStack = windowStack && !reportedFront && windowsWithLocations(locations) > 1;
        std::optional<X11WindowStackLook> look;
        if (consultsWindowStack) {
            // A look that must wait on the X server is left to a pass that asks.
            look = windowStack->readIfUnchanged(subscription->sender);
            if (!look) return false;
        }
        ReplyWindows windows{.reply = {.sender = subscription->sender,
                                       .signature = {},
                                       .bigEndian = false,
                                       .body = {},
                                       .consultedWindowStack = consultsWindowStack,
                                       .windowStackVersion = std::nullopt},
                             .locations = std::move(locations),
                             .reportedFront = std::move(reportedFront)};
        answer = apply(std::move(windows), issueTicket(), look);
        askRule.tookValue();
    } else {
        const std::lock_guard lock{mutex};
        answer = answerFor(tracker.lastFront());
    }
    // At once: a hop on the main queue would be a second wake of an idle pass.
    answered(answer);
    return true;
}

}  // namespace tvl
