#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellmar::platform {

// The user's preferred languages, most preferred first, as locale
// identifiers ("de_CH.UTF-8", "en"): the colon-separated LANGUAGE list, else
// the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
// `environment` looks up a variable (the process environment by default).
using Environment = std::function<std::optional<std::string>(const char* name)>;
std::vector<std::string> preferredLanguages(const Environment& environment);
std::vector<std::string> preferredLanguages();

// The language code of the locale an identifier names ("de_CH.UTF-8" and
// "de-CH" give "de"); none when the identifier names no language.
std::optional<std::string> languageCode(std::string_view identifier);

}  // namespace quellmar::platform
