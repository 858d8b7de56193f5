#pragma once

#include <string>
#include <string_view>

namespace quellmar {

// The text without the blanks typed between a word and the comma or the
// full stop after it ("ready , lets" → "ready, lets"), where the mark is
// followed by whitespace or ends the text: a full stop only when it ends a
// sentence, so never before ".bashrc", a decimal or an ellipsis. Blanks
// before ; : ! ? stay, as French writes them.
std::u16string closingUpCommasAndFullStops(std::u16string_view text);

}  // namespace quellmar
