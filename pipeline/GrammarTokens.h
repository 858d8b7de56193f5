#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quellmar {

// A word or a mark of a text, as the grammar rules see it.
struct GrammarToken {
  enum class Kind {
    word,   // letters, with apostrophes and hyphens only between them
    mark,   // one punctuation character
    other,  // anything else: numbers, symbols, masked text, code words
  };
  Kind kind = Kind::other;
  std::size_t start = 0, end = 0;  // UTF-16 range in the text
  std::u16string lower;            // the token in lower case, apostrophes as U+0027
  bool lineBreakBefore = false;    // a line break between it and the token before
  bool spaceBefore = false;        // whitespace between it and the token before

  bool isWord() const { return kind == Kind::word; }
};

// The tokens of `text`: runs of non-whitespace cut before and after every
// punctuation character that does not join two letters (an apostrophe or a
// hyphen inside a word).
std::vector<GrammarToken> grammarTokens(std::u16string_view text);

}  // namespace quellmar
