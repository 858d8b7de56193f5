/*
 * Recognises a reply written in capitals where its source was not, and recovers the real
 * corrections from it. isShouting compares word counts that both come from letterWords, which
 * blanks protected stretches first so that capitals inside them count on neither side.
 * removingCapitals does not make that test itself: it lowercases the reply, diffs it against the
 * source and applies to the source only the edits that change more than case. It gives nothing
 * without a language, without such an edit, or when one of them holds an unknown word.
 */
#include <algorithm>

#include "pipeline/EditGuardrail.h"
#include "pipeline/ProtectedRanges.h"
#include "pipeline/SpellCheck.h"
#include "pipeline/TextDiff.h"
#include "platform/text/Characters.h"
#include "platform/text/Transform.h"

namespace quellmar::EditGuardrail {

namespace {

bool holdsLowercase(std::u16string_view word) {
  return text::anyCharacter(word, [](std::u16string_view c) { return text::isLowercaseCharacter(c); });
}

// `text` with each protected stretch written as one space.
std::u16string blankingProtected(std::u16string_view text) {
  const std::vector<text::Range> protectedRanges = quellmar::protectedRanges(text);
  std::u16string copy;
  copy.reserve(text.size());
  std::size_t skipUntil = 0;
  for (text::Range character : text::graphemeRanges(text)) {
    // The stretch has already become its one space, so its remaining characters are passed over.
    if (character.start < skipUntil) continue;
    const auto inside = std::ranges::find_if(
        protectedRanges, [&](text::Range range) { return range.start <= character.start && character.start < range.end; });
    if (inside != protectedRanges.end()) {
      copy += u' ';
      skipUntil = inside->end;
    } else {
      copy += text::slice(text, character);
    }
  }
  return copy;
}

}  // namespace

std::vector<std::u16string> letterWords(std::u16string_view text) {
  const std::u16string blanked = blankingProtected(text);
  std::vector<std::u16string> words;
  for (std::u16string_view word : text::splitAtWhitespace(blanked)) {
    // A lone letter such as "I" is a capital in ordinary writing and would say nothing about
    // shouting.
    if (text::countCharacters(word, text::is::letter) > 1) words.emplace_back(word);
  }
  return words;
}

bool isShouting(std::u16string_view reply, std::u16string_view source) {
  const std::vector<std::u16string> replyWords = letterWords(reply);
  if (replyWords.size() <= 1 || std::ranges::any_of(replyWords, holdsLowercase)) return false;
  const std::vector<std::u16string> sourceWords = letterWords(source);
  const auto sourceCapitalWords = std::ranges::count_if(sourceWords, [](const std::u16string& w) { return !holdsLowercase(w); });
  // For the source "NASA said so" and the reply "NASA SAID SO" this is 1 < 3, so the reply shouts;
  // a source already all in capitals gives 3 < 3 and the reply passes.
  return static_cast<std::size_t>(sourceCapitalWords) < replyWords.size();
}

std::optional<std::u16string> removingCapitals(std::u16string_view reply, std::u16string_view source,
                                               std::optional<CorrectionLanguage> language) {
  if (!language) return std::nullopt;
  std::vector<TextEdit> fixes;
  for (TextEdit& edit : TextDiff::edits(source, text::lowercased(reply))) {
    // Lowercasing the reply also lowers names and sentence starts; leaving out edits of case alone
    // keeps the capitals of the source.
    if (!sameOnceLowerCased(edit.original, edit.replacement))
      fixes.push_back(std::move(edit));
  }
  if (fixes.empty()) return std::nullopt;
  for (const TextEdit& fix : fixes) {
    for (std::u16string_view piece : text::splitAtWhitespace(fix.replacement)) {
      const std::u16string word = text::removingCharacters(piece, text::is::punctuation);
      // One unknown word gives up the whole result, not just its own edit; pieces without a
      // letter, such as numbers, are not looked up.
      if (text::anyCharacter(word, text::is::letter) && !isKnownWord(word, *language)) return std::nullopt;
    }
  }
  return TextEdit::apply(fixes, source);
}

}  // namespace quellmar::EditGuardrail
