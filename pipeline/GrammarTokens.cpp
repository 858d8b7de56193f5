/*
 * Cuts a text into words, marks and other pieces in one pass over its characters. Whitespace and
 * non-joining punctuation close the current piece, which is then classified, lowercased for
 * matching and stored with its range in the original text. Break and space flags gather between
 * pieces and go to the next token.
 */
#include "pipeline/GrammarTokens.h"

#include "platform/text/CharacterClass.h"
#include "platform/text/Characters.h"
#include "platform/text/Transform.h"

namespace quellmar {

namespace {

bool isJoiner(std::u16string_view c) { return c == u"'" || c == u"\u2019" || c == u"-"; }

GrammarToken::Kind kindOf(std::u16string_view piece) {
  // Tested before words, because a lone hyphen or apostrophe would also pass the
  // letters-or-joiners test.
  if (piece.size() == 1 && text::isPunctuation(piece)) return GrammarToken::Kind::mark;
  if (text::allCharacters(piece, [](std::u16string_view c) { return text::isLetter(c) || isJoiner(c); }))
    return GrammarToken::Kind::word;
  return GrammarToken::Kind::other;
}

std::u16string normalised(std::u16string_view piece) {
  std::u16string lower = text::lowercased(piece);
  for (char16_t& c : lower)
    if (c == u'\u2019') c = u'\'';
  return lower;
}

}  // namespace

std::vector<GrammarToken> grammarTokens(std::u16string_view text) {
  std::vector<GrammarToken> tokens;
  const std::vector<std::u16string_view> characters = text::characters(text);
  bool lineBreak = false;
  bool space = false;
  std::size_t at = 0;
  std::size_t pieceStart = 0;
  // An empty piece adds no token and leaves the flags set, so after a space and a line break the
  // next word still gets both.
  auto close = [&](std::size_t end) {
    if (end > pieceStart) {
      const std::u16string_view piece = text.substr(pieceStart, end - pieceStart);
      tokens.push_back({kindOf(piece), pieceStart, end, normalised(piece), lineBreak, space});
      lineBreak = false;
      space = false;
    }
    pieceStart = end;
  };
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const std::u16string_view c = characters[i];
    const std::size_t next = at + c.size();
    if (text::isWhitespace(c)) {
      close(at);
      pieceStart = next;
      space = true;
      if (text::isLineBreak(c)) lineBreak = true;
    } else if (text::isPunctuation(c)) {
      // An apostrophe or hyphen between two letters belongs to the word.
      const bool joins = isJoiner(c) && i > 0 && i + 1 < characters.size() && text::isLetter(characters[i - 1]) &&
                         text::isLetter(characters[i + 1]);
      // The first close ends the word before the mark, the second stores the mark: "hola," gives 0
      // to 4 and 4 to 5.
      if (!joins) {
        close(at);
        pieceStart = at;
        close(next);
      }
    }
    at = next;
  }
  // Stores a last piece that no whitespace or mark has closed.
  close(at);
  return tokens;
}

}  // namespace quellmar
