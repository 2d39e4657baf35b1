#pragma once

#include <string_view>

#include "platform/preferred_languages.hpp"

namespace tvl {

// The Chinese text when the first preferred language begins with "zh" (or the
// list is empty), else the English one. Reads the list at every call.
std::string_view localize(const PreferredLanguages& languages, std::string_view chinese,
                          std::string_view english);

}  // namespace tvl
