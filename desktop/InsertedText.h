#pragma once

#include "platform/accessibility/AttributeValue.h"

#include <optional>
#include <string_view>

namespace quellmar::desktop {

using platform::TextRange;

// A field's text `now` as `from` with text that other hands (the user's
// typing, another program) inserted into it: where `range` of `from` lies
// in `now`, each character of `from` at its earliest place and an empty
// range right after the character before it. None when `now` is not `from`
// with insertions, or when text was inserted inside the range.
std::optional<TextRange> rangeAfterInsertions(std::u16string_view from, std::u16string_view now, TextRange range);

// Whether `now` is `from`, or `from` with text inserted.
bool holdsWithInsertions(std::u16string_view from, std::u16string_view now);

}  // namespace quellmar::desktop
