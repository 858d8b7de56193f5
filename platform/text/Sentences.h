#pragma once

#include <string_view>
#include <vector>

#include "platform/text/Range.h"

namespace quellmar::text {

// The sentences of `text` (ICU's sentence boundaries, root locale) that
// overlap `within`, each cut to `within`, in order; none is empty.
std::vector<Range> sentenceRanges(std::u16string_view text, Range within);

}  // namespace quellmar::text
