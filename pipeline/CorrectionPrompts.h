#pragma once

#include <string>
#include <string_view>

#include "pipeline/CorrectionLanguage.h"

namespace quellmar {

// What a model is told to do with a chunk in `language`; `startsText`: the
// chunk begins at the first character of the whole text.
std::u16string instructions(CorrectionLanguage language, bool startsText);

// What a model is asked: the language's header, then the chunk as it is;
// `quoted` puts it between double quotes and ends it with a line feed.
std::u16string prompt(CorrectionLanguage language, std::u16string_view chunk, bool quoted);

}  // namespace quellmar
