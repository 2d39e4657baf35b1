#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "linux/dbus/dbus_message.hpp"
#include "linux/file_manager/front_folder_source.hpp"
#include "linux/file_manager/window_properties.hpp"

namespace tvl {

// What a signal says of a source's state.
struct SourceChange {
    enum class Kind {
        // Not a change of this source from `sender`: passed over.
        none,
        // A change, with the whole new state in `value`.
        withValue,
        // A change whose new state must be asked for.
        withoutValue,
    };
    Kind kind = Kind::none;
    std::optional<WindowProperties> value;
};

// Reads `signal` as a change of `source` announced by `sender`, its owner's
// unique name: only its own object, interface and member count, and only
// from that sender (the bus sets the sender, so no other peer can claim it).
// A change carries its value when it holds all the source answers: the
// window list, and for the extension the front window too. A malformed
// change of ours counts as one without its value.
SourceChange sourceChangeIn(const DbusMessage& signal, FrontFolderSource source, std::string_view sender);

}  // namespace tvl
