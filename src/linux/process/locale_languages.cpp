#include "linux/process/locale_languages.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace tvl {

std::string languageTagForLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX") return "en";
    std::string tag{locale};
    std::ranges::replace(tag, '_', '-');
    return tag;
}

std::vector<std::string> languagesFromLocaleEnvironment(const EnvironmentLookup& environment) {
    std::vector<std::string> tags;
    if (const auto list = environment("LANGUAGE")) {
        std::string_view rest{*list};
        for (;;) {
            const auto colon = rest.find(':');
            if (auto tag = languageTagForLocale(rest.substr(0, colon)); !tag.empty()) tags.push_back(std::move(tag));
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
        // A list with no usable entry counts as not set, as it does for gettext.
        if (!tags.empty()) return tags;
    }
    for (const char* name : std::array{"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const auto value = environment(name);
        if (!value || value->empty()) continue;
        if (auto tag = languageTagForLocale(*value); !tag.empty()) tags.push_back(std::move(tag));
        return tags;
    }
    return tags;
}

std::vector<std::string> LocaleLanguages::preferredLanguages() const {
    return languagesFromLocaleEnvironment([](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr) return std::nullopt;
        return std::string{value};
    });
}

}  // namespace tvl
