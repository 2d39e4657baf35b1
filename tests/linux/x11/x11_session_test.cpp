#include <gtest/gtest.h>

#include "linux/x11/x11_session.hpp"

namespace tvl {
namespace {

TEST(X11Session, IsADisplayWithoutWaylandOrASessionThatSaysX11) {
    struct Row {
        const char* display;
        const char* waylandDisplay;
        const char* sessionType;
        bool x11;
    };
    const Row rows[] = {
        {":0", nullptr, nullptr, true},        {":0", "", "", true},
        {":0", "wayland-0", "wayland", false}, {":0", "wayland-0", nullptr, false},
        {":0", "wayland-0", "x11", true},      {nullptr, nullptr, "x11", true},
        {"", nullptr, "tty", false},           {nullptr, nullptr, nullptr, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string{row.display ? row.display : "(unset)"} + " / " +
                     (row.waylandDisplay ? row.waylandDisplay : "(unset)") + " / " +
                     (row.sessionType ? row.sessionType : "(unset)"));
        EXPECT_EQ(isX11Session(row.display, row.waylandDisplay, row.sessionType), row.x11);
    }
}

}  // namespace
}  // namespace tvl
