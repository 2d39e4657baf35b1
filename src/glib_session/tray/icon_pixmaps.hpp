#pragma once

#include <span>

namespace tvl {

// The program's icon, rendered at a few sizes for tray hosts that read
// neither an icon theme nor a theme path: each pixel four bytes, alpha, red,
// green and blue, as a StatusNotifierItem's IconPixmap carries them.
struct IconPixmap {
    int width;
    int height;
    std::span<const unsigned char> argb;
};

// Smallest first; made at build time from the icon's SVG.
std::span<const IconPixmap> iconPixmaps();

}  // namespace tvl
