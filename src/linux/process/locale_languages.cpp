#include "linux/process/locale_languages.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace tvl {

namespace {

bool isAsciiLetter(char character) {
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

// language[_territory][.codeset][@modifier], the language made of letters and
// a territory, where there is the "_", not empty: ".UTF-8", "@euro" or "_DE"
// name no language.
bool namesALanguage(std::string_view locale) {
    const auto name = locale.substr(0, locale.find_first_of(".@"));
    const auto underscore = name.find('_');
    const auto language = name.substr(0, underscore);
    if (language.empty() || !std::ranges::all_of(language, isAsciiLetter)) return false;
    return underscore == std::string_view::npos || underscore + 1 < name.size();
}

// The C locale, whose output POSIX fixes: gettext ignores LANGUAGE in it.
bool isTheCLocale(std::string_view locale) { return locale == "C" || locale == "POSIX"; }

// The first of LC_ALL, LC_MESSAGES, LANG that names a language; one that
// does not is passed over, as gettext does.
std::optional<std::string> localeOf(const EnvironmentLookup& environment) {
    for (const char* name : std::array{"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto value = environment(name); value && namesALanguage(*value)) return value;
    }
    return std::nullopt;
}

}  // namespace

std::string languageTagForLocale(std::string_view locale) {
    if (!namesALanguage(locale)) return "";
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (isTheCLocale(locale)) return "en";
    std::string tag{locale};
    std::ranges::replace(tag, '_', '-');
    return tag;
}

std::vector<std::string> languagesFromLocaleEnvironment(const EnvironmentLookup& environment) {
    const auto locale = localeOf(environment);
    std::vector<std::string> tags;
    if (const auto list = environment("LANGUAGE"); list && !(locale && isTheCLocale(*locale))) {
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
    if (locale) tags.push_back(languageTagForLocale(*locale));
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
