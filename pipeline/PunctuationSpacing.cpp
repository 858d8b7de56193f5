#include "pipeline/PunctuationSpacing.h"

#include "platform/text/CharacterClass.h"
#include "platform/text/Graphemes.h"

namespace quellmar {

namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\u00A0'; }

// Whether the comma or full stop at `at` closes a word: whitespace or the
// text's end after it, and no other full stop on either side (an ellipsis).
bool closesWord(std::u16string_view text, std::size_t at) {
  const char16_t mark = text[at];
  if (mark != u',' && mark != u'.') return false;
  if (at + 1 < text.size() && !text::isWhitespace(text::characterAfter(text, at + 1))) return false;
  return mark == u',' || (at == 0 || text[at - 1] != u'.');
}

}  // namespace

std::u16string closingUpCommasAndFullStops(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (!isBlank(text[at])) {
      out += text[at++];
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && isBlank(text[end])) ++end;
    const bool afterLetter = at > 0 && text::isLetter(text::characterBefore(text, at));
    if (!(afterLetter && end < text.size() && closesWord(text, end))) out.append(text.substr(at, end - at));
    at = end;
  }
  return out;
}

}  // namespace quellmar
