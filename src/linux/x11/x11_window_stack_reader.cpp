#include "linux/x11/x11_window_stack_reader.hpp"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "linux/x11/x11_property.hpp"
#include "linux/x11/x11_session.hpp"
#include "linux/x11/xcb_library.hpp"

namespace tvl {

namespace {

using Clock = std::chrono::steady_clock;

enum Atom : std::size_t {
    activeWindow,
    clientListStacking,
    uniqueBusName,
    windowObjectPath,
    utf8String,
    windowState,
    windowStateHidden,
    windowProcess,
    atomCount,
};

constexpr std::array<std::string_view, atomCount> kAtomNames{
    "_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST_STACKING", "_GTK_UNIQUE_BUS_NAME", "_GTK_WINDOW_OBJECT_PATH", "UTF8_STRING",
    "_NET_WM_STATE",      "_NET_WM_STATE_HIDDEN",      "_NET_WM_PID",
};

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
// A reply as libxcb hands it over, malloc()ed; null for an X error (a window
// gone since it was listed, say).
using Reply = std::unique_ptr<xcb_generic_reply_t, FreeReply>;

struct PropertyRequest {
    xcb_window_t window;
    xcb_atom_t property;
    xcb_atom_t type;
    // In 32-bit units, as GetProperty counts.
    std::uint32_t longLength;
};

std::uint32_t unitsFor(std::size_t bytes) { return static_cast<std::uint32_t>((bytes + 3) / 4); }

std::optional<X11Property> propertyIn(const Reply& reply, const XcbLibrary& xcb) {
    if (!reply) return std::nullopt;
    // Every reply to a GetProperty is one: libxcb matched it to the request.
    return propertyFromReply(*reinterpret_cast<const xcb_get_property_reply_t*>(reply.get()), xcb);
}

std::optional<std::vector<std::uint32_t>> wordsIn(const Reply& reply, const XcbLibrary& xcb, xcb_atom_t type,
                                                  std::size_t maxItems) {
    const auto property = propertyIn(reply, xcb);
    return property ? propertyWords(*property, type, maxItems) : std::nullopt;
}

std::string textIn(const Reply& reply, const XcbLibrary& xcb, xcb_atom_t type) {
    const auto property = propertyIn(reply, xcb);
    return property ? propertyText(*property, type).value_or("") : "";
}

// The stack as `owner` sees it: only its own windows can be minimised out of the way.
X11WindowStack forOwner(X11WindowStack stack, std::string_view owner) {
    const auto mark = [&](X11ClientWindow& window) {
        window.hidden = window.hidden && !owner.empty() && window.busName == owner;
    };
    if (stack.active) mark(*stack.active);
    for (auto& window : stack.stacking) mark(window);
    return stack;
}

}  // namespace

class X11WindowStackReader::Connection {
public:
    Connection(const XcbLibrary& xcb, xcb_connection_t* handle) : xcb{xcb}, handle{handle} {}
    ~Connection() { xcb.disconnect(handle); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connected to `display` on its default screen, or nothing.
    static std::unique_ptr<Connection> open(const XcbLibrary& xcb, const std::string& display);

    // The stack, each window's state as last read, asking only about what
    // was reported changed since the last read; current for the windows
    // that can decide the answer for `owner`.
    std::optional<X11WindowStack> read(std::string_view owner, Deadline deadline);
    // Takes in what the server has sent since, without waiting; false when the connection is gone.
    bool catchUp();
    // Whether the last read still holds for `owner`: nothing it depends on reported changed since.
    bool holds(std::string_view owner) const { return atoms && !rootStale && staleWindows == 0 && owner == watchedFor; }
    Held held() const {
        const auto watched = std::ranges::count_if(known, [](const auto& entry) { return entry.second.watched; });
        return {
            .windows = known.size(), .watchedWindows = static_cast<std::size_t>(watched), .staleWindows = staleWindows};
    }
    std::optional<X11ActiveWindowProcess> readActiveProcess(Deadline deadline);

private:
    std::optional<Reply> await(unsigned int sequence, Deadline deadline);
    std::optional<std::vector<Reply>> awaitAll(const std::vector<unsigned int>& sequences, Deadline deadline);
    std::optional<std::vector<Reply>> properties(std::span<const PropertyRequest> requests, Deadline deadline);
    bool internAtoms(Deadline deadline);
    bool readRootLists(Deadline deadline);
    // Makes `known` hold exactly the windows listed now.
    void followListed();
    // Watches exactly the windows whose state can decide the answer for
    // `owner`, marking those it begins to watch stale; whether there were any.
    bool watchDeciding(std::string_view owner);
    bool readStaleWindows(Deadline deadline);
    X11WindowStack describe() const;
    // What the server reports of `window`'s properties: every change, or none.
    void watch(xcb_window_t window, bool watched);
    void take(const xcb_generic_event_t& event);
    void markAllStale();

    // Each listed window's names and state are read once. GTK sets the
    // names before the window is first shown; the state matters only for
    // the windows that can decide the answer: the owner's, from the focused
    // one and the top of the stack down to the first that is not minimised.
    // Those alone are watched, and read again when the server reports a
    // change to their names or state: a window that changes other
    // properties all the time (one loading its contents) costs nothing
    // unless it is in front.
    struct Known {
        std::string busName;
        std::string objectPath;
        bool hidden = false;
        bool namesStale = true;
        bool stateStale = true;
        bool watched = false;
    };
    bool isStale(const Known& window) const { return window.namesStale || window.stateStale; }
    void markStale(Known& window, bool names, bool state);

    const XcbLibrary& xcb;
    xcb_connection_t* handle;
    xcb_window_t root = 0;
    std::optional<std::array<xcb_atom_t, atomCount>> atoms;
    bool rootWatched = false;
    bool rootStale = true;
    // The root's lists as last read: the focused window and the stacking order, bottom to top.
    std::optional<xcb_window_t> active;
    std::vector<xcb_window_t> stacking;
    // Exactly the windows those lists name, so never more than they hold.
    std::unordered_map<xcb_window_t, Known> known;
    // How many of `known` are stale.
    std::size_t staleWindows = 0;
    // The owner whose deciding windows are watched.
    std::string watchedFor;
};

struct X11WindowStackReader::PendingConnect {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // The reader is gone: the connect thread closes what it made.
    bool abandoned = false;
    std::unique_ptr<Connection> connection;
};

std::unique_ptr<X11WindowStackReader::Connection> X11WindowStackReader::Connection::open(const XcbLibrary& xcb,
                                                                                         const std::string& display) {
    int screen = 0;
    // Even a failed connect answers a connection object, to be freed.
    auto connection = std::make_unique<Connection>(xcb, xcb.connect(display.c_str(), &screen));
    if (xcb.connectionHasError(connection->handle) != 0) return nullptr;
    auto roots = xcb.setupRootsIterator(xcb.getSetup(connection->handle));
    for (; screen > 0 && roots.rem > 0; --screen) xcb.screenNext(&roots);
    if (roots.rem <= 0) return nullptr;
    connection->root = roots.data->root;
    return connection;
}

std::optional<Reply> X11WindowStackReader::Connection::await(unsigned int sequence, Deadline deadline) {
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // Reads what has arrived without blocking; poll() below does the waiting.
        if (xcb.pollForReply(handle, sequence, &reply, &error) != 0) {
            std::free(error);
            if (reply == nullptr && xcb.connectionHasError(handle) != 0) return std::nullopt;
            return Reply{static_cast<xcb_generic_reply_t*>(reply)};
        }
        if (xcb.connectionHasError(handle) != 0) return std::nullopt;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return std::nullopt;
        pollfd descriptor{.fd = xcb.getFileDescriptor(handle), .events = POLLIN, .revents = 0};
        const auto wait = static_cast<int>(std::min<decltype(left)>(left, std::numeric_limits<int>::max()));
        if (poll(&descriptor, 1, wait) < 0 && errno != EINTR) return std::nullopt;
    }
}

std::optional<std::vector<Reply>> X11WindowStackReader::Connection::awaitAll(const std::vector<unsigned int>& sequences,
                                                                             Deadline deadline) {
    // Requests go out together: one round trip for the lot.
    if (xcb.flush(handle) <= 0) return std::nullopt;
    std::vector<Reply> replies;
    replies.reserve(sequences.size());
    // Every reply is taken, so none is left queued inside libxcb.
    for (const auto sequence : sequences) {
        auto reply = await(sequence, deadline);
        if (!reply) return std::nullopt;
        replies.push_back(std::move(*reply));
    }
    return replies;
}

std::optional<std::vector<Reply>> X11WindowStackReader::Connection::properties(
    std::span<const PropertyRequest> requests, Deadline deadline) {
    std::vector<unsigned int> sequences;
    sequences.reserve(requests.size());
    for (const auto& request : requests) {
        sequences.push_back(
            xcb.getProperty(handle, 0, request.window, request.property, request.type, 0, request.longLength).sequence);
    }
    return awaitAll(sequences, deadline);
}

bool X11WindowStackReader::Connection::internAtoms(Deadline deadline) {
    std::vector<unsigned int> sequences;
    for (const auto name : kAtomNames) {
        // Made if missing: a file manager started later sets them on its windows.
        sequences.push_back(xcb.internAtom(handle, 0, static_cast<std::uint16_t>(name.size()), name.data()).sequence);
    }
    const auto replies = awaitAll(sequences, deadline);
    if (!replies) return false;
    std::array<xcb_atom_t, atomCount> interned{};
    for (std::size_t index = 0; index < atomCount; ++index) {
        // Every reply is at least 32 bytes long, so the atom's field is there to read.
        const auto* reply = reinterpret_cast<const xcb_intern_atom_reply_t*>((*replies)[index].get());
        if (reply == nullptr || reply->atom == XCB_ATOM_NONE) return false;
        interned[index] = reply->atom;
    }
    atoms = interned;
    return true;
}

void X11WindowStackReader::Connection::markStale(Known& window, bool names, bool state) {
    const bool was = isStale(window);
    window.namesStale = window.namesStale || names;
    window.stateStale = window.stateStale || state;
    if (!was && isStale(window)) ++staleWindows;
}

void X11WindowStackReader::Connection::markAllStale() {
    rootStale = true;
    for (auto& [window, seen] : known) markStale(seen, true, true);
}

void X11WindowStackReader::Connection::watch(xcb_window_t window, bool watched) {
    const std::uint32_t events = watched ? XCB_EVENT_MASK_PROPERTY_CHANGE : XCB_EVENT_MASK_NO_EVENT;
    // No reply: a window gone by now answers an error, which catchUp() drops.
    xcb.changeWindowAttributes(handle, window, XCB_CW_EVENT_MASK, &events);
}

void X11WindowStackReader::Connection::take(const xcb_generic_event_t& event) {
    // Only property changes can change the answer; errors (a window gone
    // before it was watched, say) and everything else are dropped.
    if ((event.response_type & 0x7F) != XCB_PROPERTY_NOTIFY || !atoms) return;
    // Every event libxcb hands over is at least 32 bytes long, a property notification's whole size.
    const auto& notice = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    const auto& atom = *atoms;
    if (notice.window == root) {
        if (notice.atom == atom[activeWindow] || notice.atom == atom[clientListStacking]) rootStale = true;
        return;
    }
    const auto window = known.find(notice.window);
    // One no longer watched may still have notices on the way.
    if (window == known.end() || !window->second.watched) return;
    const bool names = notice.atom == atom[uniqueBusName] || notice.atom == atom[windowObjectPath];
    if (names || notice.atom == atom[windowState]) markStale(window->second, names, !names);
}

bool X11WindowStackReader::Connection::catchUp() {
    // Every event is dropped or noted as it is taken, so none is kept. Bounded,
    // so that a server that floods cannot keep a look here: what it said past
    // the bound is unknown, and everything is read again.
    for (std::size_t count = 0; count < kMaxEventsPerLook; ++count) {
        auto* event = xcb.pollForEvent(handle);
        if (event == nullptr) return xcb.connectionHasError(handle) == 0;
        take(*event);
        std::free(event);
    }
    markAllStale();
    return xcb.connectionHasError(handle) == 0;
}

bool X11WindowStackReader::Connection::readRootLists(Deadline deadline) {
    const auto& atom = *atoms;
    const std::array<PropertyRequest, 2> requests{{
        {root, atom[activeWindow], XCB_ATOM_WINDOW, 1},
        {root, atom[clientListStacking], XCB_ATOM_WINDOW, static_cast<std::uint32_t>(kMaxStackedWindows)},
    }};
    // Cleared as the request goes: a change from now on is reported after it.
    rootStale = false;
    const auto replies = properties(requests, deadline);
    if (!replies) return false;
    const auto focused = wordsIn((*replies)[0], xcb, XCB_ATOM_WINDOW, 1);
    active.reset();
    if (focused && focused->size() == 1 && focused->front() != XCB_WINDOW_NONE) active = focused->front();
    // Without the window manager's lists there is nothing to say.
    stacking = wordsIn((*replies)[1], xcb, XCB_ATOM_WINDOW, kMaxStackedWindows).value_or(std::vector<xcb_window_t>{});
    return true;
}

void X11WindowStackReader::Connection::followListed() {
    std::unordered_map<xcb_window_t, Known> current;
    const auto follow = [&](xcb_window_t window) {
        if (current.contains(window)) return;
        const auto seen = known.find(window);
        if (seen != known.end()) {
            current.emplace(window, std::move(seen->second));
            known.erase(seen);
            return;
        }
        current.emplace(window, Known{});
    };
    for (const auto window : stacking) follow(window);
    if (active) follow(*active);
    // What they no longer list is no longer heard from.
    for (const auto& [window, seen] : known) {
        if (seen.watched) watch(window, false);
    }
    known = std::move(current);
    staleWindows = static_cast<std::size_t>(
        std::ranges::count_if(known, [&](const auto& entry) { return isStale(entry.second); }));
}

bool X11WindowStackReader::Connection::watchDeciding(std::string_view owner) {
    std::vector<xcb_window_t> deciding;
    // As the matching goes: the focused window, else the topmost of the
    // owner's; each minimised one passes the choice on to the next.
    const auto decides = [&](xcb_window_t window) {
        const auto& seen = known.at(window);
        if (owner.empty() || seen.busName != owner || seen.objectPath.empty()) return false;
        deciding.push_back(window);
        return !seen.hidden;
    };
    bool decided = active && decides(*active);
    for (auto window = stacking.rbegin(); !decided && window != stacking.rend(); ++window) decided = decides(*window);
    bool began = false;
    for (auto& [window, seen] : known) {
        const bool wanted = std::ranges::find(deciding, window) != deciding.end();
        if (wanted == seen.watched) continue;
        // Watched before it is read again, so that no later change goes unreported.
        watch(window, wanted);
        seen.watched = wanted;
        if (wanted) {
            markStale(seen, true, true);
            began = true;
        }
    }
    return began;
}

bool X11WindowStackReader::Connection::readStaleWindows(Deadline deadline) {
    if (staleWindows == 0) return true;
    const auto& atom = *atoms;
    struct Asked {
        xcb_window_t window;
        bool names;
        bool state;
    };
    std::vector<Asked> asked;
    std::vector<PropertyRequest> requests;
    for (auto& [window, seen] : known) {
        if (!isStale(seen)) continue;
        // A window with no bus name is no file manager's: its state does not matter.
        const bool state = seen.namesStale || (seen.stateStale && !seen.busName.empty());
        asked.push_back({window, seen.namesStale, state});
        if (seen.namesStale) {
            requests.push_back({window, atom[uniqueBusName], atom[utf8String], unitsFor(kMaxWindowPropertyBytes)});
            requests.push_back({window, atom[windowObjectPath], atom[utf8String], unitsFor(kMaxWindowPropertyBytes)});
        }
        if (state) {
            requests.push_back(
                {window, atom[windowState], XCB_ATOM_ATOM, static_cast<std::uint32_t>(kMaxWindowStates)});
        }
        seen.namesStale = false;
        seen.stateStale = false;
    }
    staleWindows = 0;
    const auto replies = properties(requests, deadline);
    if (!replies) return false;
    std::size_t next = 0;
    for (const auto& [window, names, state] : asked) {
        auto& seen = known.at(window);
        if (names) {
            seen.busName = textIn((*replies)[next++], xcb, atom[utf8String]);
            seen.objectPath = textIn((*replies)[next++], xcb, atom[utf8String]);
        }
        if (state) {
            const auto states = wordsIn((*replies)[next++], xcb, XCB_ATOM_ATOM, kMaxWindowStates);
            seen.hidden = states && std::ranges::find(*states, atom[windowStateHidden]) != states->end();
        }
        if (seen.busName.empty()) seen.hidden = false;
    }
    return true;
}

X11WindowStack X11WindowStackReader::Connection::describe() const {
    const auto description = [&](xcb_window_t window) {
        const auto& seen = known.at(window);
        return X11ClientWindow{
            .id = window, .busName = seen.busName, .objectPath = seen.objectPath, .hidden = seen.hidden};
    };
    X11WindowStack stack;
    if (active) stack.active = description(*active);
    stack.stacking.reserve(stacking.size());
    for (const auto window : stacking) stack.stacking.push_back(description(window));
    return stack;
}

std::optional<X11WindowStack> X11WindowStackReader::Connection::read(std::string_view owner, Deadline deadline) {
    if (!atoms && !internAtoms(deadline)) return std::nullopt;
    if (!rootWatched) {
        // Asked before the first read of the lists, so no later change goes unreported.
        watch(root, true);
        rootWatched = true;
    }
    if (!catchUp()) return std::nullopt;
    if (rootStale) {
        if (!readRootLists(deadline)) return std::nullopt;
        followListed();
    }
    watchedFor = owner;
    // Each round watches at least one more window; most looks need one
    // round, and one more when the window in front changed. Bounded all the
    // same, by the windows listed: what changes meanwhile is reported.
    for (std::size_t round = 0; round <= known.size(); ++round) {
        if (!readStaleWindows(deadline)) return std::nullopt;
        if (!watchDeciding(owner)) break;
    }
    // What came in while the server answered is taken in now rather than kept till the next look.
    if (!catchUp()) return std::nullopt;
    return describe();
}

std::optional<X11ActiveWindowProcess> X11WindowStackReader::Connection::readActiveProcess(Deadline deadline) {
    if (!atoms && !internAtoms(deadline)) return std::nullopt;
    const auto& atom = *atoms;
    const PropertyRequest activeRequest{root, atom[activeWindow], XCB_ATOM_WINDOW, 1};
    const auto activeReply = properties({&activeRequest, 1}, deadline);
    if (!activeReply) return std::nullopt;
    const auto focused = wordsIn(activeReply->front(), xcb, XCB_ATOM_WINDOW, 1);
    if (!focused || focused->size() != 1 || focused->front() == XCB_WINDOW_NONE) return X11ActiveWindowProcess{};
    const PropertyRequest processRequest{focused->front(), atom[windowProcess], XCB_ATOM_CARDINAL, 1};
    const auto process = properties({&processRequest, 1}, deadline);
    if (!process) return std::nullopt;
    const auto pid = wordsIn(process->front(), xcb, XCB_ATOM_CARDINAL, 1);
    X11ActiveWindowProcess found{.hasActiveWindow = true, .pid = std::nullopt};
    if (pid && pid->size() == 1) found.pid = pid->front();
    return found;
}

X11WindowStackReader::X11WindowStackReader(std::string display) : display{std::move(display)} {}

X11WindowStackReader::~X11WindowStackReader() {
    if (!pending) return;
    std::unique_lock lock{pending->mutex};
    if (pending->done) {
        lock.unlock();
        connector.join();
        return;
    }
    // Still waiting on the server: left to end on its own, closing what it makes.
    pending->abandoned = true;
    lock.unlock();
    connector.detach();
}

std::unique_ptr<X11WindowStackReader> X11WindowStackReader::forThisSession() {
    const char* display = std::getenv("DISPLAY");
    if (!isX11Session(display, std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"))) return nullptr;
    // An empty name would make libxcb read DISPLAY itself, from another thread.
    if (display == nullptr || *display == '\0') return nullptr;
    return std::make_unique<X11WindowStackReader>(display);
}

std::unique_ptr<X11WindowStackReader::Connection> X11WindowStackReader::connect(Deadline deadline) {
    const auto* xcb = xcbLibrary();
    if (xcb == nullptr) return nullptr;
    if (!pending) {
        auto attempt = std::make_shared<PendingConnect>();
        // On a thread of its own: xcb_connect waits for the server's greeting
        // with no time limit, and a server that never sends one must cost a
        // look no more than its deadline. At most one such thread at a time.
        try {
            connector = std::thread{[xcb, attempt, display = display] {
                auto opened = Connection::open(*xcb, display);
                const std::lock_guard lock{attempt->mutex};
                if (attempt->abandoned) return;
                attempt->connection = std::move(opened);
                attempt->done = true;
                attempt->finished.notify_all();
            }};
        } catch (const std::system_error&) {
            return nullptr;
        }
        pending = std::move(attempt);
    }
    std::unique_lock lock{pending->mutex};
    if (!pending->finished.wait_until(lock, deadline, [&] { return pending->done; })) return nullptr;
    auto opened = std::move(pending->connection);
    lock.unlock();
    // Done but for returning: joined at once, so that whatever it did happens before what follows.
    connector.join();
    pending.reset();
    return opened;
}

// The connection serves one caller at a time. A turn is waited for until
// the caller's deadline at most: libxcb, once a reply has begun to arrive,
// waits for the rest of it without a time limit, and a server that stops
// there must hold up no more than the one read inside. (A condition, not a
// timed mutex: ThreadSanitizer cannot follow the latter's clock locks.)
class X11WindowStackReader::Turn {
public:
    // Waits until `deadline`; without one, only takes a turn that is free.
    Turn(X11WindowStackReader& reader, std::optional<Deadline> deadline) : reader{reader} {
        std::unique_lock lock{reader.mutex};
        const auto free = [&] { return !reader.reading; };
        held = deadline ? reader.turnEnded.wait_until(lock, *deadline, free) : free();
        if (held) reader.reading = true;
    }
    ~Turn() {
        if (!held) return;
        {
            const std::lock_guard lock{reader.mutex};
            reader.reading = false;
        }
        reader.turnEnded.notify_one();
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

    bool held = false;

private:
    X11WindowStackReader& reader;
};

X11WindowStackLook X11WindowStackReader::lookAt(const X11WindowStack& stack, std::string_view owner) {
    if (!last || !(*last == stack)) {
        last = stack;
        ++version;
    }
    return {.stack = forOwner(stack, owner), .version = version};
}

void X11WindowStackReader::catchUp() {
    // Never waits: a read under way takes the server's events in itself.
    const Turn turn{*this, std::nullopt};
    if (!turn.held || !connection) return;
    if (!connection->catchUp()) connection.reset();
}

bool X11WindowStackReader::lastHolds(std::string_view owner) {
    if (!connection) return false;
    if (!connection->catchUp()) {
        connection.reset();
        return false;
    }
    return connection->holds(owner) && last.has_value();
}

std::optional<X11ActiveWindowProcess> X11WindowStackReader::readActiveWindowProcess(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    const Turn turn{*this, deadline};
    if (!turn.held) return std::nullopt;
    if (!connection) connection = connect(deadline);
    if (!connection) return std::nullopt;
    auto found = connection->readActiveProcess(deadline);
    if (!found) connection.reset();
    return found;
}

std::optional<X11WindowStackLook> X11WindowStackReader::readIfUnchanged(std::string_view owner) {
    const Turn turn{*this, std::nullopt};
    if (!turn.held || !lastHolds(owner)) return std::nullopt;
    return X11WindowStackLook{.stack = forOwner(*last, owner), .version = version};
}

std::optional<std::uint64_t> X11WindowStackReader::versionIfUnchanged(std::string_view owner) {
    const Turn turn{*this, std::nullopt};
    if (!turn.held || !lastHolds(owner)) return std::nullopt;
    return version;
}

X11WindowStackReader::Held X11WindowStackReader::held() {
    const Turn turn{*this, Clock::now() + kWindowStackTimeout};
    if (!turn.held || !connection || !connection->catchUp()) return {};
    return connection->held();
}

std::optional<X11WindowStackLook> X11WindowStackReader::read(std::string_view owner,
                                                             std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    const Turn turn{*this, deadline};
    if (!turn.held) return std::nullopt;
    if (!connection) connection = connect(deadline);
    if (!connection) return std::nullopt;
    const auto stack = connection->read(owner, deadline);
    if (!stack) {
        // Out of step, or gone: the next read starts afresh.
        connection.reset();
        return std::nullopt;
    }
    return lookAt(*stack, owner);
}

}  // namespace tvl
