#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvl::e2e {

// A client of an X display that makes windows of its own and sets the
// properties a window manager and GTK would: a stand-in for both, and a way
// to give the window lookup hostile values. Its windows go with the object.
class X11Windows {
public:
    explicit X11Windows(const std::string& display);
    ~X11Windows();
    X11Windows(const X11Windows&) = delete;
    X11Windows& operator=(const X11Windows&) = delete;

    bool connected() const { return connection != nullptr; }
    xcb_window_t root() const { return rootWindow; }

    // A new top-level window, never mapped.
    xcb_window_t create();
    // Shows `window`: a window manager then manages it.
    void map(xcb_window_t window);
    // The connection, for what the rest does not cover.
    xcb_connection_t* raw() const { return connection; }
    void setText(xcb_window_t window, std::string_view property, std::string_view text);
    void setWindows(xcb_window_t window, std::string_view property, const std::vector<xcb_window_t>& windows);
    void setCardinals(xcb_window_t window, std::string_view property, const std::vector<std::uint32_t>& values);
    void setAtoms(xcb_window_t window, std::string_view property, const std::vector<std::string_view>& names);
    void remove(xcb_window_t window, std::string_view property);
    // Whether `window` has `property` at all.
    bool has(xcb_window_t window, std::string_view property);
    // The windows `window`'s `property` lists (type WINDOW), such as the root's _NET_CLIENT_LIST.
    std::vector<xcb_window_t> windows(xcb_window_t window, std::string_view property);
    xcb_atom_t atom(std::string_view name);
    // Waits until the server has applied every request so far.
    void sync();

private:
    void set(xcb_window_t window, std::string_view property, xcb_atom_t type, std::uint8_t format, std::uint32_t items,
             const void* data);

    xcb_connection_t* connection = nullptr;
    xcb_window_t rootWindow = 0;
};

}  // namespace tvl::e2e
