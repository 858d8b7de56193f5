#pragma once

#include <string_view>
#include <vector>

#include "platform/text/Range.h"

namespace quellmar::text {

// The links in running text, in order: addresses with a scheme
// ("https://…", "ftp://…"), hosts beginning with "www.", bare domains whose
// last label is a top-level domain of the public suffix list written in one
// case ("bit.ly/3xYz", but not the run-together sentence "home.It"), each
// with an optional port and path, and e-mail addresses. Punctuation that
// ends a sentence and unbalanced closing brackets after a link are not part
// of it. Linear in the length of `text`.
std::vector<Range> linkRanges(std::u16string_view text);

}  // namespace quellmar::text
