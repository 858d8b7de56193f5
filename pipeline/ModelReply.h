#pragma once

#include <string>
#include <string_view>

namespace quellmar {

// The bare corrected text in a local model's `reply` to a request to
// correct `source`: without a leading reasoning block, extra paragraphs
// (the one closest in length to the source is kept), a code fence with its
// language tag, or wrapping straight quotes the source does not have.
// May be empty.
std::u16string cleanModelReply(std::u16string_view reply, std::u16string_view source);

}  // namespace quellmar
