#include "l10n/localize.hpp"

namespace tvl {

namespace {

constexpr std::string_view kDefaultLanguageTag = "zh-CN";

}  // namespace

std::string_view localize(const PreferredLanguages& languages, std::string_view chinese, std::string_view english) {
    const auto list = languages.preferredLanguages();
    const std::string_view tag = list.empty() ? kDefaultLanguageTag : std::string_view{list.front()};
    // Case-sensitive on purpose: "ZH-CN" is not Chinese here.
    return tag.starts_with("zh") ? chinese : english;
}

}  // namespace tvl
