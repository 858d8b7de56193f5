#pragma once

#include <compare>
#include <string_view>

namespace quellmar::text {

// Orders texts by the Unicode scalar values of their canonical (NFC) forms:
// canonically equivalent texts are equivalent, capitals come before lower case.
std::strong_ordering canonicalOrder(std::u16string_view a, std::u16string_view b);

// canonicalOrder as the ordering of a std::map or std::set, which then holds
// one key per canonically equivalent text.
struct CanonicalLess {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const { return canonicalOrder(a, b) < 0; }
};

}  // namespace quellmar::text
