#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "linux/x11/x11_window_stack.hpp"

namespace tvl {

// Far more windows than anyone keeps: a longer stacking list is not read.
inline constexpr std::size_t kMaxStackedWindows = 512;
// A bus name is at most 255 bytes; an object path of a window far less.
inline constexpr std::size_t kMaxWindowPropertyBytes = 512;
// A window has a handful of states; a longer list is not read.
inline constexpr std::size_t kMaxWindowStates = 32;
// Far more notices than a desktop sends between two looks, even with fifty
// windows loading, each rewriting its size hints dozens of times a second
// and the window manager answering each; taken in one by one, they cost a
// look a few milliseconds at most.
inline constexpr std::size_t kMaxEventsPerLook = 65536;
// The X server answers in well under a millisecond; a server that takes
// longer than this is treated as gone for the look.
inline constexpr std::chrono::milliseconds kWindowStackTimeout{500};

// What one look saw, and which: looks with the same version saw the same
// stack, so that an answer drawn from one stands for the other.
struct X11WindowStackLook {
    X11WindowStack stack;
    std::uint64_t version = 0;
};

// Reads the window manager's view of the windows from one X server, through
// libxcb loaded on the first read. The connection is kept between reads;
// after any failure it is dropped, and the next read connects again. The
// connect runs on a thread of its own, as libxcb waits for the server's
// greeting with no time limit. Safe to call from several threads: reads take
// turns, each bounded by its own deadline. One limit stands: once a reply has
// begun to arrive, libxcb reads the rest of it without a time limit, so a
// server that stops in the middle of one holds up the read inside (never the
// others) until it goes on or goes away.
class X11WindowStackReader {
public:
    // `display` as DISPLAY names it: ":0", say.
    explicit X11WindowStackReader(std::string display);
    ~X11WindowStackReader();
    X11WindowStackReader(const X11WindowStackReader&) = delete;
    X11WindowStackReader& operator=(const X11WindowStackReader&) = delete;

    // A reader of DISPLAY when this session runs on X, else nothing; it connects on its first read.
    static std::unique_ptr<X11WindowStackReader> forThisSession();

    // The focused window and the stacking order, with each window's bus name
    // and object path, and whether it is minimised for the windows of bus
    // connection `owner` (only those count: the rest cannot be in front for
    // the file manager), within `timeout`. Nothing when libxcb or the X
    // server cannot be reached in that time, or the server's answers make no
    // sense. The server is asked only about what it has reported changed
    // since the last look: the root window's focus and stacking lists, and
    // the two GTK names and the state of the windows that can decide the
    // answer (each listed window's are read once). Every other change it
    // reports is dropped as it is taken in.
    std::optional<X11WindowStackLook> read(std::string_view owner,
                                           std::chrono::milliseconds timeout = kWindowStackTimeout);

    // Takes in, without waiting, the changes the server has reported since
    // the last look: between looks they would pile up on the connection.
    void catchUp();

    // The last look's stack, for `owner`, when the server has reported no
    // change to it since: what read() would answer with no round trip.
    // Never waits; nothing when a read is under way or a look must ask the server.
    std::optional<X11WindowStackLook> readIfUnchanged(std::string_view owner);

    // The last look's version, when the server has reported no change to its
    // stack since: what readIfUnchanged() would answer, without the stack.
    std::optional<std::uint64_t> versionIfUnchanged(std::string_view owner);

    // What the reader keeps between looks, once the server's events are taken
    // in: the windows last listed (never more, whatever they do), how many
    // of them it watches, and how many the next look must ask about again.
    struct Held {
        std::size_t windows = 0;
        std::size_t watchedWindows = 0;
        std::size_t staleWindows = 0;
    };
    Held held();

    // The focused window's process, as the window names it, within
    // `timeout`; nothing when the server cannot be asked in that time.
    std::optional<X11ActiveWindowProcess> readActiveWindowProcess(
        std::chrono::milliseconds timeout = kWindowStackTimeout);

private:
    class Connection;
    struct PendingConnect;
    using Deadline = std::chrono::steady_clock::time_point;

    std::unique_ptr<Connection> connect(Deadline deadline);

    class Turn;
    // Whether the last stack seen still stands, once the server's events are taken in; the caller has the turn.
    bool lastHolds(std::string_view owner);
    X11WindowStackLook lookAt(const X11WindowStack& stack, std::string_view owner);

    const std::string display;
    std::mutex mutex;
    std::condition_variable turnEnded;
    // Whether a caller has the connection; guarded by `mutex`. The connection
    // and `pending` belong to that caller alone.
    bool reading = false;
    std::unique_ptr<Connection> connection;
    // The last stack seen, whoever asked, and its version; guarded by the turn.
    std::optional<X11WindowStack> last;
    std::uint64_t version = 0;
    // A connect that has not finished yet, and its thread; a later read waits for it again.
    std::shared_ptr<PendingConnect> pending;
    std::thread connector;
};

}  // namespace tvl
