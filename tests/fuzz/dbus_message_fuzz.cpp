// A whole message as the bus might send it, read as a window list where it
// is one, and that list put through the front-window bookkeeping twice, as
// two tracking passes would; read too as the extension module's properties,
// as the activity manager's front resource and as news of each source.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "linux/dbus/dbus_message.hpp"
#include "linux/file_manager/activity_manager_interface.hpp"
#include "linux/file_manager/extension_windows_interface.hpp"
#include "linux/file_manager/focused_resource_reply.hpp"
#include "linux/file_manager/open_windows_reply.hpp"
#include "linux/file_manager/source_change.hpp"
#include "linux/file_manager/window_properties.hpp"
#include "linux/file_manager/file_uri.hpp"
#include "linux/file_manager/front_location_tracker.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes{reinterpret_cast<const char*>(data), size};
    const auto length = tvl::dbusMessageLength(bytes);
    if (length && *length > tvl::kMaxDbusMessageSize) std::abort();
    const auto message = tvl::parseDbusMessage(bytes);
    if (message && (!length || *length != size)) std::abort();
    if (!message) return 0;

    if (const auto properties = tvl::windowPropertiesFromGetAllReply(*message)) {
        if (!properties->windows || properties->windows->size() > tvl::kMaxOpenWindows) std::abort();
        if (properties->frontWindow && properties->frontWindow->size() > tvl::kMaxFrontWindowKeyBytes) std::abort();
    }
    for (const auto& description : tvl::frontFolderSources()) {
        const auto change = tvl::sourceChangeIn(*message, description.source, message->sender);
        if (change.value.has_value() != (change.kind == tvl::SourceChange::Kind::withValue)) std::abort();
        if (change.value && (!change.value->windows || change.value->windows->size() > tvl::kMaxOpenWindows)) {
            std::abort();
        }
    }
    if (const auto uri = tvl::focusedResourceFrom(*message)) {
        if (uri->size() > tvl::kMaxFocusedResourceBytes) std::abort();
        static_cast<void>(tvl::folderTextFor(tvl::normalisedLocation(*uri)));
    }

    auto windows = tvl::openWindowsFromReply(*message);
    if (!windows) return 0;
    std::size_t locations = 0;
    for (auto& window : *windows) {
        for (auto& location : window.locations) location = tvl::normalisedLocation(location);
        locations += window.locations.size();
    }
    if (windows->size() > tvl::kMaxOpenWindows || locations > tvl::kMaxOpenLocations) std::abort();

    tvl::FrontLocationTracker tracker;
    const auto first = tracker.front(*windows, std::nullopt);
    if (first.has_value() != (locations > 0)) std::abort();
    // The second look sees the list with its windows in the other order, and
    // the first answer as a folder just shown, with the list as it was then.
    auto reversed = *windows;
    std::reverse(reversed.begin(), reversed.end());
    std::optional<tvl::ShownLocation> shown;
    if (first) shown = tvl::ShownLocation{.location = *first, .windowsAfter = *windows};
    const auto second = tracker.front(reversed, shown);
    if (second.has_value() != first.has_value() || tracker.lastFront() != second) std::abort();
    if (second) static_cast<void>(tvl::folderTextFor(*second));
    return 0;
}
