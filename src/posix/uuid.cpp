#include "posix/uuid.hpp"

#include "posix/random_bytes.hpp"

namespace tvl {

std::string formatUuidV4(std::array<std::uint8_t, 16> bytes) {
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0FU) | 0x40U);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3FU) | 0x80U);
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kDigits[bytes[i] >> 4U];
        text += kDigits[bytes[i] & 0x0FU];
    }
    return text;
}

std::string randomUuidString() {
    std::array<std::uint8_t, 16> bytes{};
    fillWithRandomBytes(bytes);
    return formatUuidV4(bytes);
}

}  // namespace tvl
