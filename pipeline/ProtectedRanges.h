#pragma once

#include <string_view>
#include <vector>

#include "platform/text/Range.h"

namespace quellmar {

// The stretches of `text` that are never corrected: inline code, fenced
// code, @handles and #hashtags, addresses with a scheme, e-mail-like
// tokens, :shortcodes:, links and emoji. Unsorted; ranges may overlap or
// repeat. Every range lies on character boundaries.
std::vector<text::Range> protectedRanges(std::u16string_view text);

}  // namespace quellmar
