#include "text/control_characters.hpp"

#include <algorithm>

namespace tvl {

bool containsControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char character) {
        const auto byte = static_cast<unsigned char>(character);
        return byte < 0x20U || byte == 0x7FU;
    });
}

}  // namespace tvl
