#pragma once

#include <algorithm>
#include <string_view>

namespace quellmar::test {

// Whether a word came back as intended. An apostrophe is either form (' or
// ’): the sets' sources write ’ where people type '.
inline bool sameWord(std::u16string_view got, std::u16string_view intended) {
  auto plain = [](char16_t c) { return c == u'\u2019' ? u'\'' : c; };
  return std::ranges::equal(got, intended, {}, plain, plain);
}

}  // namespace quellmar::test
