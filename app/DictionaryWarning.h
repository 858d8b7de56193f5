#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pipeline/CorrectionLanguage.h"

namespace quellmar {

// The Debian package that installs the Hunspell dictionary of `language`
// ("hunspell-nl" for Dutch).
std::string_view dictionaryPackage(CorrectionLanguage language);

// What a language's row says while the spell checker offers no dictionary
// for it: "No dictionary for Dutch is installed, so its words cannot be
// checked. Install hunspell-nl."; none while it offers one. Asks the spell
// checker afresh on every call.
std::optional<std::u16string> missingDictionaryWarning(CorrectionLanguage language);

}  // namespace quellmar
