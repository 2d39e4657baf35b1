/*
 * Exercises GlibMainLoopWaits on the default main context, with a socket pair to feed the readable
 * wait and short delays for the timed one. Callbacks run only while a test turns that context, so
 * each test registers its waits, drives the loop with iterateUntil or runWhatIsReady, and then
 * checks what the callbacks recorded.
 */
#include "glib_session/main_loop/glib_main_loop_waits.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "linux/main_context_wait.hpp"

namespace tvl {
namespace {

using namespace std::chrono_literals;

class GlibMainLoopWaitsTest : public ::testing::Test {
protected:
    GlibMainLoopWaitsTest() {
        // The ends do not block, so a recv with nothing to read returns -1 instead of hanging the
        // test. A constructor cannot use ASSERT macros, so the outcome is kept for the tests to
        // assert.
        pairMade = ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) == 0;
    }
    ~GlibMainLoopWaitsTest() override {
        if (!pairMade) return;
        ::close(ends[0]);
        // A test that closes this end itself sets it to -1, which keeps the descriptor from being
        // closed twice.
        if (ends[1] >= 0) ::close(ends[1]);
    }
    void send(const char* bytes) { ASSERT_GT(::send(ends[1], bytes, std::strlen(bytes), MSG_NOSIGNAL), 0); }
    // Whatever is due now, without waiting for more.
    static void runWhatIsReady() {
        // FALSE makes a turn return at once when nothing is due. The bound of 20 matters because a
        // descriptor with unread bytes stays ready and would keep an open-ended loop going.
        for (int turn = 0; turn < 20; ++turn) g_main_context_iteration(nullptr, FALSE);
    }

    bool pairMade = false;
    int ends[2] = {-1, -1};
    GlibMainLoopWaits waits;
};

TEST_F(GlibMainLoopWaitsTest, ReadableRunsWhileThereIsSomethingToReadUntilDroppedFromWithin) {
    ASSERT_TRUE(pairMade);
    std::string read;
    std::unique_ptr<MainLoopWait> wait;
    wait = waits.whenReadable(ends[0], [&] {
        // One byte a time: the wait must come back for the rest.
        char byte = 0;
        if (::recv(ends[0], &byte, 1, 0) == 1) read += byte;
        // Drops the wait from inside its own callback. The "d" is still unread, so a wait that
        // lived on would run again and make the text "abcd".
        if (read.size() == 3) wait.reset();
    });
    runWhatIsReady();
    EXPECT_EQ(read, "");
    send("abcd");
    EXPECT_TRUE(test::iterateUntil([&] { return read.size() == 3; }));
    runWhatIsReady();
    EXPECT_EQ(read, "abc");
}

TEST_F(GlibMainLoopWaitsTest, ReadableSeesAHangUp) {
    ASSERT_TRUE(pairMade);
    bool hungUp = false;
    const auto wait = waits.whenReadable(ends[0], [&] {
        char byte = 0;
        // At the end of the stream recv returns 0, while an empty but open socket gives -1.
        hungUp = ::recv(ends[0], &byte, 1, 0) == 0;
    });
    ::close(ends[1]);
    ends[1] = -1;
    EXPECT_TRUE(test::iterateUntil([&] { return hungUp; }));
}

TEST_F(GlibMainLoopWaitsTest, AfterRunsOnceUnlessDroppedBefore) {
    int due = 0;
    int dropped = 0;
    const auto kept = waits.after(20ms, [&] { ++due; });
    waits.after(20ms, [&] { ++dropped; }).reset();
    EXPECT_TRUE(test::iterateUntil([&] { return due == 1; }));
    // This one is expected to time out: 200 ms leaves ample room for a repeat of the 20 ms timer,
    // or for the dropped one, to show itself.
    EXPECT_FALSE(test::iterateUntil([&] { return due > 1 || dropped > 0; }, 200ms));
}

}  // namespace
}  // namespace tvl
