/*
 * Opens one xcb connection to an X display and uses it to create windows and to write, read and
 * delete their properties. The typed setters turn names into atoms and pass through one shared
 * property write. Writes are only queued, while lookups that need a reply also push out what was
 * queued before them. Check connected() before any other request, and end a batch of writes with
 * sync() when another client must see it.
 */
#include "e2e/x11_windows.hpp"

#include <cstdlib>

namespace tvl::e2e {

X11Windows::X11Windows(const std::string& display) {
    int screen = 0;
    connection = xcb_connect(display.c_str(), &screen);
    // xcb_connect returns an object even on failure, and that too must be released with
    // xcb_disconnect. The null left behind is what connected() tests.
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        connection = nullptr;
        return;
    }
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // A display name ending in ".1" gives screen 1, so one step reaches the second root.
    for (; screen > 0 && roots.rem > 0; --screen) xcb_screen_next(&roots);
    rootWindow = roots.data->root;
}

X11Windows::~X11Windows() {
    // Its windows end with the connection.
    if (connection != nullptr) xcb_disconnect(connection);
}

xcb_window_t X11Windows::create() {
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, rootWindow, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    return window;
}

void X11Windows::map(xcb_window_t window) { xcb_map_window(connection, window); }

xcb_atom_t X11Windows::atom(std::string_view name) {
    // The 0 makes the server create an atom it does not know yet. Each call costs a round trip,
    // and the reply is the caller's to free.
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

void X11Windows::set(xcb_window_t window, std::string_view property, xcb_atom_t type, std::uint8_t format,
                     std::uint32_t items, const void* data) {
    // The count is in units of the format, not bytes: three windows at format 32 are 3 items, 12
    // bytes.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(property), type, format, items, data);
}

void X11Windows::setText(xcb_window_t window, std::string_view property, std::string_view text) {
    set(window, property, atom("UTF8_STRING"), 8, static_cast<std::uint32_t>(text.size()), text.data());
}

void X11Windows::setWindows(xcb_window_t window, std::string_view property, const std::vector<xcb_window_t>& windows) {
    set(window, property, XCB_ATOM_WINDOW, 32, static_cast<std::uint32_t>(windows.size()), windows.data());
}

void X11Windows::setCardinals(xcb_window_t window, std::string_view property,
                              const std::vector<std::uint32_t>& values) {
    set(window, property, XCB_ATOM_CARDINAL, 32, static_cast<std::uint32_t>(values.size()), values.data());
}

void X11Windows::setAtoms(xcb_window_t window, std::string_view property, const std::vector<std::string_view>& names) {
    std::vector<xcb_atom_t> atoms;
    // An empty list still writes the property, with no items, so has() stays true; remove()
    // deletes it.
    for (const auto name : names) atoms.push_back(atom(name));
    set(window, property, XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(atoms.size()), atoms.data());
}

void X11Windows::remove(xcb_window_t window, std::string_view property) {
    xcb_delete_property(connection, window, atom(property));
}

bool X11Windows::has(xcb_window_t window, std::string_view property) {
    // Asking for zero length brings back the type without the value; an absent property has type
    // None.
    auto* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
    const bool present = reply != nullptr && reply->type != XCB_ATOM_NONE;
    std::free(reply);
    return present;
}

std::vector<xcb_window_t> X11Windows::windows(xcb_window_t window, std::string_view property) {
    // A window manager lists a few hundred windows at most.
    constexpr std::uint32_t kMostWords = 4096;
    auto* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, atom(property), XCB_ATOM_WINDOW, 0, kMostWords), nullptr);
    std::vector<xcb_window_t> listed;
    // On a type mismatch the server reports the actual type and no value, so the list stays empty.
    if (reply != nullptr && reply->type == XCB_ATOM_WINDOW && reply->format == 32) {
        const auto* values = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 12 bytes make 3 windows.
        const auto count = static_cast<std::size_t>(xcb_get_property_value_length(reply)) / sizeof(xcb_window_t);
        listed.assign(values, values + count);
    }
    std::free(reply);
    return listed;
}

// The server handles a connection's requests in order, so this reply means the earlier ones are
// done; its content is unused.
void X11Windows::sync() { std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }

}  // namespace tvl::e2e
