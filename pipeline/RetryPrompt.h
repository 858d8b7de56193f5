#pragma once

#include <string>
#include <string_view>

#include "pipeline/CorrectionLanguage.h"

namespace quellmar {

// The prompt of the on-device model's one unquoted retry of a declined
// chunk: the same wording for every language, German included, where the
// first prompt's header differs.
std::u16string retryPrompt(CorrectionLanguage language, std::u16string_view chunk);

}  // namespace quellmar
