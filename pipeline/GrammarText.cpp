/*
 * Gives the rules a tokenised text and answers their questions about position and style. The
 * constructor cuts the tokens once and picks the apostrophe; the boundary tests then look at
 * neighbouring tokens, and inTextStyle fits a replacement to what was typed. It keeps a view, so
 * the caller's text must outlive it.
 */
#include "pipeline/GrammarText.h"

#include "platform/text/CharacterClass.h"
#include "platform/text/Characters.h"
#include "platform/text/Transform.h"

namespace quellmar {

namespace {

// Opening marks count too, so a word after "¿" starts a clause. The sentence marks are all among
// these, so a sentence start is always a clause start.
constexpr std::u16string_view clauseMarks = u".,;:!?\u00BF\u00A1()\"\u00AB\u00BB\u201C\u201D\u201E\u2026";
constexpr std::u16string_view sentenceMarks = u".!?\u2026";

bool isMarkIn(const GrammarToken& token, std::u16string_view marks, std::u16string_view text) {
  return token.kind == GrammarToken::Kind::mark &&
         marks.find(text.substr(token.start, token.end - token.start)) != std::u16string_view::npos;
}

}  // namespace

GrammarText::GrammarText(std::u16string_view text, CorrectionLanguage language)
    : text(text), language(language), tokens(grammarTokens(text)) {
  if (text.find(u'\u2019') != std::u16string_view::npos) apostrophe = u'\u2019';
}

// Checking 0 and the size first keeps both lookups in range; an index past the end counts as a
// start.
bool GrammarText::startsClause(std::size_t at) const {
  return at == 0 || at >= tokens.size() || tokens[at].lineBreakBefore || isMarkIn(tokens[at - 1], clauseMarks, text);
}

bool GrammarText::endsClauseAfter(std::size_t at) const {
  return at + 1 >= tokens.size() || tokens[at + 1].lineBreakBefore || isMarkIn(tokens[at + 1], clauseMarks, text);
}

bool GrammarText::startsSentence(std::size_t at) const {
  return at == 0 || at >= tokens.size() || tokens[at].lineBreakBefore || isMarkIn(tokens[at - 1], sentenceMarks, text);
}

bool GrammarText::isShouted(const GrammarToken& token) const {
  const std::u16string_view typed = this->typed(token);
  return text::countCharacters(typed, text::is::letter) > 1 && !text::anyCharacter(typed, text::isLowercaseCharacter);
}

std::u16string GrammarText::inTextStyle(std::u16string_view replacement, std::u16string_view typed) const {
  std::u16string out(replacement);
  for (char16_t& c : out)
    if (c == u'\'') c = apostrophe;
  // Only the first letter follows the typed word: "HABER" with "a ver" gives "A ver".
  if (!typed.empty() && !out.empty() && text::isUppercaseCharacter(text::characters(typed).front()))
    out = text::withFirstCharacterUppercased(out);
  return out;
}

}  // namespace quellmar
