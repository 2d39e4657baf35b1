#pragma once

#include <glib.h>

#include <cmath>
#include <limits>

namespace tvl {

// Whole milliseconds for a GLib timeout source, rounded up: GLib fires a
// timeout no earlier than its interval, so rounding up keeps "not before".
inline guint timeoutMilliseconds(double seconds) {
    if (!(seconds > 0.0)) return 0;  // Negative, zero and NaN: as soon as possible.
    const double milliseconds = std::ceil(seconds * 1000.0);
    constexpr auto kLongest = std::numeric_limits<guint>::max();
    if (milliseconds >= static_cast<double>(kLongest)) return kLongest;
    return static_cast<guint>(milliseconds);
}

}  // namespace tvl
