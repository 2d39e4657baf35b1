#include "linux/file_manager/x11_window_stack_reader.hpp"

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
#include <unordered_set>
#include <utility>
#include <vector>

#include "linux/file_manager/x11_property.hpp"
#include "linux/file_manager/x11_session.hpp"
#include "linux/file_manager/xcb_library.hpp"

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
    atomCount,
};

constexpr std::array<std::string_view, atomCount> kAtomNames{
    "_NET_ACTIVE_WINDOW",      "_NET_CLIENT_LIST_STACKING", "_GTK_UNIQUE_BUS_NAME", "_GTK_WINDOW_OBJECT_PATH",
    "UTF8_STRING",             "_NET_WM_STATE",             "_NET_WM_STATE_HIDDEN",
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

std::optional<X11Property> propertyIn(const Reply& reply) {
    if (!reply) return std::nullopt;
    // libxcb holds the whole reply: its 32 bytes and `length` more 4-byte units.
    return propertyFromReply({reinterpret_cast<const char*>(reply.get()), 32 + std::size_t{reply->length} * 4});
}

std::optional<std::vector<std::uint32_t>> wordsIn(const Reply& reply, xcb_atom_t type, std::size_t maxItems) {
    const auto property = propertyIn(reply);
    return property ? propertyWords(*property, type, maxItems) : std::nullopt;
}

std::string textIn(const Reply& reply, xcb_atom_t type) {
    const auto property = propertyIn(reply);
    return property ? propertyText(*property, type).value_or("") : "";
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

    std::optional<X11WindowStack> read(std::string_view owner, Deadline deadline);
    // Takes in what the server has sent since, without waiting; false when the connection is gone.
    bool catchUp();
    // The last answer for `owner` when no change has been reported since.
    std::optional<X11WindowStack> lastIfUnchanged(std::string_view owner) const;

private:
    std::optional<Reply> await(unsigned int sequence, Deadline deadline);
    std::optional<std::vector<Reply>> awaitAll(const std::vector<unsigned int>& sequences, Deadline deadline);
    std::optional<std::vector<Reply>> properties(std::span<const PropertyRequest> requests, Deadline deadline);
    bool internAtoms(Deadline deadline);
    // Makes `known` hold exactly the windows `listed`, asking only about those not held yet.
    bool learn(const std::vector<xcb_window_t>& listed, Deadline deadline);
    PropertyRequest stateOf(xcb_window_t window) const;
    bool isHidden(const Reply& states) const;
    std::optional<X11WindowStack> readAfresh(std::string_view owner, Deadline deadline);
    // Asks the server to report changes to `window`'s properties.
    void watch(xcb_window_t window);

    // GTK sets the names once, before the window is first shown: a window
    // keeps them while it is listed, and only new windows are asked. Whether
    // it is minimised is asked again on every look, for the owner's windows.
    struct Known {
        std::string busName;
        std::string objectPath;
        bool hidden = false;
    };

    const XcbLibrary& xcb;
    xcb_connection_t* handle;
    xcb_window_t root = 0;
    std::optional<std::array<xcb_atom_t, atomCount>> atoms;
    std::unordered_map<xcb_window_t, Known> known;
    // Only a change the server reports makes a look ask again: the root's
    // lists, and the states of the owner's windows, which it watches.
    std::unordered_set<xcb_window_t> watched;
    bool rootWatched = false;
    bool changed = true;
    std::optional<X11WindowStack> last;
    std::string lastOwner;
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

PropertyRequest X11WindowStackReader::Connection::stateOf(xcb_window_t window) const {
    return {window, (*atoms)[windowState], XCB_ATOM_ATOM, static_cast<std::uint32_t>(kMaxWindowStates)};
}

bool X11WindowStackReader::Connection::isHidden(const Reply& states) const {
    const auto listed = wordsIn(states, XCB_ATOM_ATOM, kMaxWindowStates);
    return listed && std::ranges::find(*listed, (*atoms)[windowStateHidden]) != listed->end();
}

bool X11WindowStackReader::Connection::learn(const std::vector<xcb_window_t>& listed, Deadline deadline) {
    const auto& atom = *atoms;
    std::unordered_map<xcb_window_t, Known> current;
    std::vector<xcb_window_t> unknown;
    for (const auto window : listed) {
        if (current.contains(window)) continue;
        const auto seen = known.find(window);
        if (seen != known.end()) {
            current.emplace(window, std::move(seen->second));
        } else {
            current.emplace(window, Known{});
            unknown.push_back(window);
        }
    }
    // Only the windows listed now: the cache never outgrows one list.
    known = std::move(current);
    std::vector<PropertyRequest> requests;
    requests.reserve(unknown.size() * 3);
    for (const auto window : unknown) {
        requests.push_back({window, atom[uniqueBusName], atom[utf8String], unitsFor(kMaxWindowPropertyBytes)});
        requests.push_back({window, atom[windowObjectPath], atom[utf8String], unitsFor(kMaxWindowPropertyBytes)});
        requests.push_back(stateOf(window));
    }
    const auto replies = properties(requests, deadline);
    if (!replies) return false;
    for (std::size_t index = 0; index < unknown.size(); ++index) {
        known[unknown[index]] = {.busName = textIn((*replies)[3 * index], atom[utf8String]),
                                 .objectPath = textIn((*replies)[3 * index + 1], atom[utf8String]),
                                 .hidden = isHidden((*replies)[3 * index + 2])};
    }
    return true;
}

void X11WindowStackReader::Connection::watch(xcb_window_t window) {
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // No reply: a window gone by now answers an error, which catchUp() drops.
    xcb.changeWindowAttributes(handle, window, XCB_CW_EVENT_MASK, &events);
}

bool X11WindowStackReader::Connection::catchUp() {
    // Bounded, so that a server that floods cannot keep a look here; what is
    // left is read the next time, and the look asks afresh meanwhile.
    for (std::size_t count = 0; count < kMaxEventsPerLook; ++count) {
        auto* event = xcb.pollForEvent(handle);
        if (event == nullptr) return xcb.connectionHasError(handle) == 0;
        // Every event libxcb hands over is at least 32 bytes long, a property notification's whole size.
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY && atoms) {
            const auto* notice = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            const auto& atom = *atoms;
            if (notice->window == root ? notice->atom == atom[activeWindow] || notice->atom == atom[clientListStacking]
                                       : notice->atom == atom[windowState]) {
                changed = true;
            }
        }
        std::free(event);
    }
    changed = true;
    return xcb.connectionHasError(handle) == 0;
}

std::optional<X11WindowStack> X11WindowStackReader::Connection::lastIfUnchanged(std::string_view owner) const {
    if (changed || !last || owner != lastOwner) return std::nullopt;
    return last;
}

std::optional<X11WindowStack> X11WindowStackReader::Connection::read(std::string_view owner, Deadline deadline) {
    if (!atoms && !internAtoms(deadline)) return std::nullopt;
    if (!rootWatched) {
        // Asked before the first read of the lists, so no later change goes unreported.
        watch(root);
        rootWatched = true;
    }
    if (!catchUp()) return std::nullopt;
    if (const auto unchanged = lastIfUnchanged(owner)) return unchanged;
    auto stack = readAfresh(owner, deadline);
    if (!stack) return std::nullopt;
    changed = false;
    // The owner's windows not yet watched: a change to their state from
    // before the watch began would go unreported, so the next look asks again.
    std::unordered_set<xcb_window_t> owned;
    const auto note = [&](const X11ClientWindow& window) {
        if (window.busName != owner || owner.empty()) return;
        if (!owned.insert(window.id).second || watched.contains(window.id)) return;
        watch(window.id);
        changed = true;
    };
    if (stack->active) note(*stack->active);
    for (const auto& window : stack->stacking) note(window);
    watched = std::move(owned);
    if (changed && xcb.flush(handle) <= 0) return std::nullopt;
    last = stack;
    lastOwner = owner;
    return stack;
}

std::optional<X11WindowStack> X11WindowStackReader::Connection::readAfresh(std::string_view owner,
                                                                          Deadline deadline) {
    const auto& atom = *atoms;
    const auto isOwners = [&](const Known& window) { return !owner.empty() && window.busName == owner; };
    // The states of the owner's windows known from the last look go out with
    // the root's lists: a look that finds no new window is one round trip.
    std::vector<xcb_window_t> owned;
    std::vector<PropertyRequest> requests{
        {root, atom[activeWindow], XCB_ATOM_WINDOW, 1},
        {root, atom[clientListStacking], XCB_ATOM_WINDOW, static_cast<std::uint32_t>(kMaxStackedWindows)},
    };
    for (const auto& [window, seen] : known) {
        if (!isOwners(seen)) continue;
        owned.push_back(window);
        requests.push_back(stateOf(window));
    }
    const auto replies = properties(requests, deadline);
    if (!replies) return std::nullopt;
    for (std::size_t index = 0; index < owned.size(); ++index) {
        known[owned[index]].hidden = isHidden((*replies)[2 + index]);
    }
    const auto active = wordsIn((*replies)[0], XCB_ATOM_WINDOW, 1);
    // Without the window manager's lists there is nothing to say.
    const auto stacking =
        wordsIn((*replies)[1], XCB_ATOM_WINDOW, kMaxStackedWindows).value_or(std::vector<xcb_window_t>{});
    std::optional<xcb_window_t> activeWindowId;
    if (active && active->size() == 1 && active->front() != XCB_WINDOW_NONE) activeWindowId = active->front();

    auto listed = stacking;
    if (activeWindowId) listed.push_back(*activeWindowId);
    if (!learn(listed, deadline)) return std::nullopt;
    const auto describe = [&](xcb_window_t window) {
        const auto& seen = known.at(window);
        return X11ClientWindow{.id = window,
                               .busName = seen.busName,
                               .objectPath = seen.objectPath,
                               .hidden = isOwners(seen) && seen.hidden};
    };
    X11WindowStack stack;
    if (activeWindowId) stack.active = describe(*activeWindowId);
    stack.stacking.reserve(stacking.size());
    for (const auto window : stacking) stack.stacking.push_back(describe(window));
    return stack;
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

void X11WindowStackReader::catchUp() {
    // Never waits: a read under way takes the news in itself.
    const Turn turn{*this, std::nullopt};
    if (!turn.held || !connection) return;
    if (!connection->catchUp()) connection.reset();
}

std::optional<X11WindowStack> X11WindowStackReader::readIfUnchanged(std::string_view owner) {
    const Turn turn{*this, std::nullopt};
    if (!turn.held || !connection) return std::nullopt;
    if (!connection->catchUp()) {
        connection.reset();
        return std::nullopt;
    }
    return connection->lastIfUnchanged(owner);
}

std::optional<X11WindowStack> X11WindowStackReader::read(std::string_view owner, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    const Turn turn{*this, deadline};
    if (!turn.held) return std::nullopt;
    if (!connection) connection = connect(deadline);
    if (!connection) return std::nullopt;
    auto stack = connection->read(owner, deadline);
    // Out of step, or gone: the next read starts afresh.
    if (!stack) connection.reset();
    return stack;
}

}  // namespace tvl
