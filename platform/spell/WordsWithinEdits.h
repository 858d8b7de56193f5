#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace quellmar::platform {

// The indices of the words within `maxEdits` edits of `word` among `count`
// words in UTF-8, sorted bytewise, that `wordAt` gives: letters put in,
// left out or replaced, and two neighbouring letters swapped, each one
// edit, letter case aside. Only words that start with the first or the
// second letter of `word` are asked: a slip rarely changes a word's first
// letter but for the first two swapped ("hte"), and so most of the list is
// never read. Walks the list as the tree of its shared beginnings, leaving
// every branch that is already too far.
std::vector<std::size_t> wordsWithinEdits(std::size_t count, const std::function<std::string_view(std::size_t)>& wordAt,
                                          std::u16string_view word, int maxEdits);

}  // namespace quellmar::platform
