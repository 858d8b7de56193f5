#pragma once

#include <set>
#include <string>
#include <vector>

#include "pipeline/CorrectionLanguage.h"

namespace quellmar {

// A set of lower-case word forms that are grammatical variants of one another.
using WordFamily = std::set<std::u16string>;

// The language's fixed word families, in order; built once.
const std::vector<WordFamily>& wordFamilies(CorrectionLanguage language);

}  // namespace quellmar
