#pragma once

#include <string_view>

#include "l10n/text_pairs.hpp"
#include "platform/preferred_languages.hpp"

namespace tvl {

// The Chinese text when the first preferred language begins with "zh" (or the
// list is empty), else the English one. Reads the list at every call.
std::string_view localize(const PreferredLanguages& languages, std::string_view chinese, std::string_view english);

inline std::string_view localize(const PreferredLanguages& languages, const TextPair& pair) {
    return localize(languages, pair.chinese, pair.english);
}

}  // namespace tvl
