// Turns the icon's PNG renderings into the tray item's pixmaps, compiled into
// the session module: each as ARGB32 in network byte order (alpha, red,
// green, blue; not premultiplied), the form a StatusNotifierItem host reads.
//
//   tovelin_make_icon_pixmaps OUTPUT.cpp PNG...
//
// Reads only what rsvg-convert writes: 8-bit RGBA, not interlaced. Anything
// else stops the build with a reason on standard error.

#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Pixmap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Bytes argb;
};

[[noreturn]] void fail(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "tovelin_make_icon_pixmaps: %s: %s\n", path.c_str(), reason.c_str());
    std::exit(1);
}

std::uint32_t bigEndian(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | static_cast<std::uint32_t>(bytes[at + 3]);
}

std::optional<Bytes> inflate(const Bytes& compressed, std::size_t expected) {
    GZlibDecompressor* decompressor = g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_ZLIB);
    Bytes out(expected);
    gsize read = 0;
    gsize written = 0;
    const GConverterResult result = g_converter_convert(G_CONVERTER(decompressor), compressed.data(),
                                                        compressed.size(), out.data(), out.size(),
                                                        G_CONVERTER_INPUT_AT_END, &read, &written, nullptr);
    g_object_unref(decompressor);
    if (result != G_CONVERTER_FINISHED || written != expected) return std::nullopt;
    return out;
}

std::uint8_t paeth(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) return static_cast<std::uint8_t>(left);
    return static_cast<std::uint8_t>(toUp <= toUpLeft ? up : upLeft);
}

// Undoes each row's filter in place, keeping the filter bytes.
bool unfilter(Bytes& rows, std::size_t stride, std::size_t height) {
    constexpr std::size_t kPixelBytes = 4;
    for (std::size_t row = 0; row < height; ++row) {
        std::uint8_t* line = rows.data() + row * (stride + 1);
        const std::uint8_t filter = line[0];
        std::uint8_t* pixels = line + 1;
        const std::uint8_t* above = row > 0 ? pixels - (stride + 1) : nullptr;
        for (std::size_t at = 0; at < stride; ++at) {
            const int left = at >= kPixelBytes ? pixels[at - kPixelBytes] : 0;
            const int up = above != nullptr ? above[at] : 0;
            const int upLeft = above != nullptr && at >= kPixelBytes ? above[at - kPixelBytes] : 0;
            int predicted = 0;
            switch (filter) {
                case 0:
                    break;
                case 1:
                    predicted = left;
                    break;
                case 2:
                    predicted = up;
                    break;
                case 3:
                    predicted = (left + up) / 2;
                    break;
                case 4:
                    predicted = paeth(left, up, upLeft);
                    break;
                default:
                    return false;
            }
            pixels[at] = static_cast<std::uint8_t>(pixels[at] + predicted);
        }
    }
    return true;
}

Pixmap decode(const std::string& path) {
    std::ifstream in{path, std::ios::binary};
    const Bytes file{std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
    constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (file.size() < kSignature.size() || !std::equal(kSignature.begin(), kSignature.end(), file.begin())) {
        fail(path, "not a PNG file");
    }
    Pixmap pixmap;
    Bytes compressed;
    bool header = false;
    for (std::size_t at = kSignature.size(); at + 12 <= file.size();) {
        const std::uint32_t length = bigEndian(file, at);
        if (length > file.size() - at - 12) fail(path, "a chunk runs past the end");
        const std::string type{file.begin() + static_cast<long>(at) + 4, file.begin() + static_cast<long>(at) + 8};
        const std::size_t data = at + 8;
        if (type == "IHDR" && length == 13) {
            pixmap.width = bigEndian(file, data);
            pixmap.height = bigEndian(file, data + 4);
            // Bit depth 8, colour type 6 (RGBA), compression and filter method 0, no interlace.
            if (file[data + 8] != 8 || file[data + 9] != 6 || file[data + 10] != 0 || file[data + 11] != 0 ||
                file[data + 12] != 0) {
                fail(path, "not 8-bit RGBA without interlace");
            }
            if (pixmap.width == 0 || pixmap.height == 0 || pixmap.width > 1024 || pixmap.height > 1024) {
                fail(path, "no size an icon has");
            }
            header = true;
        } else if (type == "IDAT") {
            compressed.insert(compressed.end(), file.begin() + static_cast<long>(data),
                              file.begin() + static_cast<long>(data + length));
        } else if (type == "IEND") {
            break;
        }
        at = data + length + 4;
    }
    if (!header) fail(path, "no image header");
    const std::size_t stride = std::size_t{pixmap.width} * 4;
    auto rows = inflate(compressed, (stride + 1) * pixmap.height);
    if (!rows) fail(path, "the image data does not inflate to its size");
    if (!unfilter(*rows, stride, pixmap.height)) fail(path, "an unknown row filter");
    pixmap.argb.reserve(stride * pixmap.height);
    for (std::size_t row = 0; row < pixmap.height; ++row) {
        const std::uint8_t* pixel = rows->data() + row * (stride + 1) + 1;
        for (std::size_t column = 0; column < pixmap.width; ++column, pixel += 4) {
            pixmap.argb.insert(pixmap.argb.end(), {pixel[3], pixel[0], pixel[1], pixel[2]});
        }
    }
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
