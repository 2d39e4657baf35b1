// Turns the icon's PNG renderings into the tray item's pixmaps, compiled into
// the session module: each as ARGB32 in network byte order (alpha, red,
// green, blue; not premultiplied), the form a StatusNotifierItem host reads.
//
//   tovelin_make_icon_pixmaps OUTPUT.cpp PNG...
//
// Reads the PNG files with gdk-pixbuf, which comes with the rsvg tools that
// render them; anything but 8-bit RGBA stops the build with a reason on
// standard error.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Pixmap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> argb;
};

[[noreturn]] void fail(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "tovelin_make_icon_pixmaps: %s: %s\n", path.c_str(), reason.c_str());
    std::exit(1);
}

Pixmap decode(const std::string& path) {
    GError* error = nullptr;
    GdkPixbuf* image = gdk_pixbuf_new_from_file(path.c_str(), &error);
    if (image == nullptr) {
        const std::string reason = error != nullptr ? error->message : "cannot be read";
        g_clear_error(&error);
        fail(path, reason);
    }
    const int width = gdk_pixbuf_get_width(image);
    const int height = gdk_pixbuf_get_height(image);
    if (gdk_pixbuf_get_colorspace(image) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(image) != 8 ||
        gdk_pixbuf_get_n_channels(image) != 4 || !gdk_pixbuf_get_has_alpha(image)) {
        g_object_unref(image);
        fail(path, "not 8-bit RGBA");
    }
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024) {
        g_object_unref(image);
        fail(path, "no size an icon has");
    }
    Pixmap pixmap{.width = static_cast<std::uint32_t>(width), .height = static_cast<std::uint32_t>(height), .argb = {}};
    const auto rowStride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(image));
    const guint8* pixels = gdk_pixbuf_read_pixels(image);
    pixmap.argb.reserve(std::size_t{pixmap.width} * pixmap.height * 4);
    for (std::size_t row = 0; row < pixmap.height; ++row) {
        const guint8* pixel = pixels + row * rowStride;
        for (std::size_t column = 0; column < pixmap.width; ++column, pixel += 4) {
            // gdk-pixbuf keeps RGBA, not premultiplied.
            pixmap.argb.insert(pixmap.argb.end(), {pixel[3], pixel[0], pixel[1], pixel[2]});
        }
    }
    g_object_unref(image);
    return pixmap;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: tovelin_make_icon_pixmaps OUTPUT.cpp PNG...\n", stderr);
        return 2;
    }
    std::ostringstream source;
    source << "// Made by tovelin_make_icon_pixmaps from the icon's renderings at build time.\n"
              "#include \"glib_session/tray/icon_pixmaps.hpp\"\n\n"
              "namespace tvl {\n\nnamespace {\n\n";
    std::vector<Pixmap> pixmaps;
    for (int index = 2; index < argc; ++index) {
        pixmaps.push_back(decode(argv[index]));
        source << "constexpr unsigned char kPixels" << index - 2 << "[] = {";
        std::size_t column = 0;
        for (const std::uint8_t byte : pixmaps.back().argb) {
            source << (column++ % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(byte) << ",";
        }
        source << "\n};\n\n";
    }
    source << "constexpr IconPixmap kPixmaps[] = {\n";
    for (std::size_t index = 0; index < pixmaps.size(); ++index) {
        source << "    {" << pixmaps[index].width << ", " << pixmaps[index].height << ", kPixels" << index << "},\n";
    }
    source << "};\n\n}  // namespace\n\nstd::span<const IconPixmap> iconPixmaps() { return kPixmaps; }\n\n"
              "}  // namespace tvl\n";
    std::ofstream out{argv[1], std::ios::binary | std::ios::trunc};
    out << source.str();
    out.close();
    if (!out) fail(argv[1], "cannot be written");
    return 0;
}
