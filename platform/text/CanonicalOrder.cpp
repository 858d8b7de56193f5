#include "platform/text/CanonicalOrder.h"

#include <unicode/ustring.h>

#include <string>

#include "platform/text/Transform.h"

namespace quellmar::text {

std::strong_ordering canonicalOrder(std::u16string_view a, std::u16string_view b) {
  if (a == b) return std::strong_ordering::equal;
  const std::u16string na = nfc(a);
  const std::u16string nb = nfc(b);
  // UTF-16 code units do not sort as scalars beyond U+FFFF; ICU's code point order does.
  const int32_t order = u_strCompare(na.data(), static_cast<int32_t>(na.size()), nb.data(),
                                     static_cast<int32_t>(nb.size()), true);
  return order <=> 0;
}

}  // namespace quellmar::text
