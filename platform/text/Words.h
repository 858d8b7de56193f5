#pragma once

#include <string_view>
#include <vector>

#include "platform/text/Range.h"

namespace quellmar::text {

enum class WordKind {
  number,   // digits and number punctuation alone ("42", "3.14")
  letters,  // holds letters, kana or ideographs ("it's", "42nd", "東京")
};

struct Word {
  Range range;
  WordKind kind;
  friend bool operator==(const Word&, const Word&) = default;
};

// The words of `text` in order, as a word break iterator (root locale) finds
// them: apostrophes inside a word keep it whole ("l'idea"), hyphens,
// spaces, punctuation and symbols separate words and are none.
std::vector<Word> words(std::u16string_view text);

}  // namespace quellmar::text
