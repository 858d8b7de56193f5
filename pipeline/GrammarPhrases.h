#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/CorrectionRule.h"
#include "pipeline/GrammarText.h"

namespace quellmar {

// Named sets of lower-case words a language's patterns refer to as @name.
using WordClasses = std::map<std::u16string, std::set<std::u16string, std::less<>>, std::less<>>;

// A rule for a fixed context: where `pattern` matches, the tokens it puts in
// brackets become `replacement`, a change of the kinds `kinds`.
//
// The pattern is a list of elements separated by spaces, matched against
// consecutive tokens of one line:
//   a|b|c     a word, one of these (in lower case, apostrophes as U+0027)
//   *         any word
//   @name     a word of the named class; @vowel: a word that begins with a
//             vowel (not y, not h); in a list of words (a|@name, !@name),
//             the class's words
//   , ? ¿ ... a punctuation character alone: that mark
//   ^         the start of a clause: of the text or the line, or after a mark
//             that ends one (. , ; : ! ? ¿ ¡ ( and quotes)
//   $         the end of a clause: of the text or the line, or before such a mark
//   -ing|-ed  a word that ends with one of these
//   !a|b      the next token is not one of these words or marks (zero width)
//   ~a|b      the token before is not one of these words or marks (zero width)
//   +x        the element x, on a token that follows the one before it
//             without a space
//   [ ]       the focus, around one or more of the consuming elements
// In `replacement`, $1 to $9 stand for the focus's tokens as typed. The
// replacement takes a capital when the focus begins with one.
struct PhraseRule {
  RuleSet kinds;
  std::u16string_view pattern;
  std::u16string_view replacement;
};

// Rules with their patterns read once.
class PhraseTable {
 public:
  PhraseTable(std::vector<PhraseRule> rules, WordClasses classes = {});
  ~PhraseTable();
  PhraseTable(const PhraseTable&) = delete;
  PhraseTable& operator=(const PhraseTable&) = delete;

  // The fixes of every match of every rule in `text`.
  void apply(const GrammarText& text, std::vector<GrammarFix>& fixes) const;

 private:
  struct Element;
  struct Pattern;
  static Pattern parse(const PhraseRule& rule, const WordClasses& classes);
  static std::optional<std::pair<std::size_t, std::size_t>> focusAt(const Pattern& pattern, const GrammarText& text,
                                                                    std::size_t at);

  WordClasses classes_;
  std::vector<Pattern> patterns_;
};

}  // namespace quellmar
