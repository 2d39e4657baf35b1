#pragma once

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace tvl {

// The few libxcb calls the window lookup makes, resolved at run time: the
// program does not link libxcb, so a session without X never loads it.
struct XcbLibrary {
    decltype(&xcb_connect) connect;
    decltype(&xcb_connection_has_error) connectionHasError;
    decltype(&xcb_disconnect) disconnect;
    decltype(&xcb_get_setup) getSetup;
    decltype(&xcb_setup_roots_iterator) setupRootsIterator;
    decltype(&xcb_screen_next) screenNext;
    decltype(&xcb_get_file_descriptor) getFileDescriptor;
    decltype(&xcb_flush) flush;
    decltype(&xcb_intern_atom) internAtom;
    decltype(&xcb_get_property) getProperty;
    decltype(&xcb_get_property_value) getPropertyValue;
    decltype(&xcb_get_property_value_length) getPropertyValueLength;
    decltype(&xcb_poll_for_reply) pollForReply;
    decltype(&xcb_poll_for_event) pollForEvent;
    decltype(&xcb_change_window_attributes) changeWindowAttributes;
};

// libxcb, loaded on the first call and kept for the life of the process;
// nothing when it or one of its calls cannot be found. Safe from any thread.
const XcbLibrary* xcbLibrary();

}  // namespace tvl
