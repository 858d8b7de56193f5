#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/CorrectionLanguage.h"
#include "pipeline/CorrectionRule.h"
#include "pipeline/GrammarTokens.h"

namespace quellmar {

// One change a grammar rule makes: the UTF-16 range of the text it replaces.
struct GrammarFix {
  std::size_t start = 0, end = 0;
  std::u16string replacement;
  RuleSet kinds;
  friend bool operator==(const GrammarFix&, const GrammarFix&) = default;
};

// A text as the rules of one language read it.
struct GrammarText {
  GrammarText(std::u16string_view text, CorrectionLanguage language);

  std::u16string_view text;
  CorrectionLanguage language;
  std::vector<GrammarToken> tokens;
  // The apostrophe the text writes: U+2019 when it holds one, else U+0027.
  char16_t apostrophe = u'\'';

  std::u16string_view typed(const GrammarToken& token) const {
    return text.substr(token.start, token.end - token.start);
  }
  // Whether a clause begins at token `at`: the text's or a line's start, or
  // after a mark that ends a clause.
  bool startsClause(std::size_t at) const;
  // Whether a clause ends after token `at`.
  bool endsClauseAfter(std::size_t at) const;
  // Whether the token is written in capitals (two letters or more).
  bool isShouted(const GrammarToken& token) const;
  // Whether a sentence begins at token `at` (the start, a line, or after . ! ?).
  bool startsSentence(std::size_t at) const;
  // `replacement` with U+0027 written as the text's apostrophe, and a
  // capital first letter when `typed` begins with one.
  std::u16string inTextStyle(std::u16string_view replacement, std::u16string_view typed) const;
};

}  // namespace quellmar
