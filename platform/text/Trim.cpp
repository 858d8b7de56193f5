/*
 * Trims white space from both ends of a text, scalar by scalar, without copying.
 */
#include "platform/text/Trim.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace quellmar::text {

bool isInTrimSet(char32_t scalar, TrimSet set) {
  const auto c = static_cast<UChar32>(scalar);
  const int8_t type = u_charType(c);
  // The tab is a control character and not a space separator, so it is tested by value.
  if (c == 0x09 || type == U_SPACE_SEPARATOR) return true;
  if (set == TrimSet::whitespaces) return false;
  return type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR || (c >= 0x0A && c <= 0x0D) || c == 0x85;
}

std::u16string_view trimmed(std::u16string_view text, TrimSet set) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = start;
    UChar32 c;
    U16_NEXT(text.data(), next, text.size(), c);
    if (!isInTrimSet(static_cast<char32_t>(c), set)) break;
    start = next;
  }
  std::size_t end = text.size();
  while (end > start) {
    std::size_t previous = end;
    UChar32 c;
    // Bounded by `start`, so the backward pass never re-reads the trimmed front; text made up
    // wholly of the set yields an empty view.
    U16_PREV(text.data(), start, previous, c);
    if (!isInTrimSet(static_cast<char32_t>(c), set)) break;
    end = previous;
  }
  return text.substr(start, end - start);
}

}  // namespace quellmar::text
