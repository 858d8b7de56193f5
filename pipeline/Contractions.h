#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pipeline/CorrectionLanguage.h"

namespace quellmar {

// The contraction or elision a word stands for when it was typed without its
// apostrophe, or with the apostrophe in the wrong place ("dont", "dosent",
// "does'nt", "youre", "jai", "aujourdhui"): the word as the language writes
// it, with `apostrophe` and a capital first letter when the word has one;
// none for any other word. Words that are words as typed ("cant", "its",
// "lets", "were") are not in the lists: only their context tells.
std::optional<std::u16string> contractionOf(std::u16string_view word, CorrectionLanguage language,
                                            char16_t apostrophe = u'\'');

}  // namespace quellmar
