#include "text/text_equality.hpp"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace tvl {

namespace {

std::optional<std::string> canonicalDecomposition(std::string_view text) {
    utf8proc_uint8_t* mapped = nullptr;
    const auto length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()), static_cast<utf8proc_ssize_t>(text.size()),
                     &mapped, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE));
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owner{mapped, &std::free};
    if (length < 0) return std::nullopt;
    return std::string{reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length)};
}

}  // namespace

bool textEquals(std::string_view first, std::string_view second) {
    if (first == second) return true;
    const auto a = canonicalDecomposition(first);
    const auto b = canonicalDecomposition(second);
    // Text that is not UTF-8 has no canonical form: only identical bytes match.
    if (!a || !b) return false;
    return *a == *b;
}

}  // namespace tvl
