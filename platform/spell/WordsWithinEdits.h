#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quellmar::platform {

// Words in UTF-8, sorted bytewise, kept one after the other in `bytes`;
// `offsets` holds where each starts and, last, where the last one ends.
struct PackedWords {
  std::string_view bytes;
  std::span<const std::uint32_t> offsets;

  std::size_t size() const { return offsets.empty() ? 0 : offsets.size() - 1; }
  std::string_view operator[](std::size_t index) const {
    return bytes.substr(offsets[index], offsets[index + 1] - offsets[index]);
  }
};

// The indices of the words within `maxEdits` edits of `word` among `words`:
// letters put in, left out or replaced, and two neighbouring letters
// swapped, each one edit, letter case aside. Only words that start with the
// first or the second letter of `word` are asked: a slip rarely changes a
// word's first letter but for the first two swapped ("hte"), and so most of
// the list is never read. Walks the list as the tree of its shared
// beginnings, leaving every branch that is already too far.
std::vector<std::size_t> wordsWithinEdits(const PackedWords& words, std::u16string_view word, int maxEdits);

}  // namespace quellmar::platform
