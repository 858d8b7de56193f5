/*
 * Handles corrections that shift letters over the blank between two words, which a diff shows as
 * two unrelated edits. joinLetterMoves merges such neighbours into one edit and records its range;
 * it expects the edits in text order. splitLetterMove takes an edit apart the other way, into a
 * re-spaced text and the letter edits still needed in it, using wordsAndGaps to learn the word
 * lengths of the replacement.
 */
#include "pipeline/EditGuardrail.h"
#include "platform/text/Characters.h"
#include "platform/text/Transform.h"

namespace quellmar::EditGuardrail {

namespace {

// Characters one edit takes away (positive) or adds (negative).
long lengthChange(const TextEdit& edit) {
  return static_cast<long>(text::graphemeCount(edit.original)) - static_cast<long>(text::graphemeCount(edit.replacement));
}

// In "th ecat", "th" → "the" changes the length by -1 and "ecat" → "cat" by +1, so the two cancel
// and belong together. Edits that each keep their length are left apart, since no letter has
// crossed the gap. The first test keeps the slice from getting a reversed range.
bool movesLettersAcross(const TextEdit& current, const TextEdit& next, std::u16string_view text) {
  if (next.range.start < current.range.end) return false;
  const std::u16string_view gap = text::slice(text, {current.range.end, next.range.start});
  if (gap.empty() || !text::allCharacters(gap, text::is::whitespace)) return false;
  const long change = lengthChange(current);
  return change != 0 && change == -lengthChange(next);
}

}  // namespace

JoinedLetterMoves joinLetterMoves(std::span<const TextEdit> edits, std::u16string_view text) {
  JoinedLetterMoves result;
  if (edits.size() < 2) {
    result.edits.assign(edits.begin(), edits.end());
    return result;
  }
  TextEdit current = edits.front();
  for (const TextEdit& next : edits.subspan(1)) {
    if (movesLettersAcross(current, next, text)) {
      const std::u16string_view gap = text::slice(text, {current.range.end, next.range.start});
      current.range.end = next.range.end;
      // The gap goes into both sides, so `original` still matches the text under the widened range
      // and the blank itself stays unchanged.
      current.original += gap;
      current.original += next.original;
      current.replacement += gap;
      current.replacement += next.replacement;
      // The two length changes now cancel to zero, so a third edit is not joined on and this range
      // is the one the finished edit carries.
      result.joinedRanges.push_back(current.range);
    } else {
      result.edits.push_back(std::move(current));
      current = next;
    }
  }
  result.edits.push_back(std::move(current));
  return result;
}

// Letters are matched by count, not by identity. For "th ecta" → "the cat" the letters "thecta"
// are cut to lengths 3 and 3, giving "the" and "cta"; only "cta" → "cat" remains as a letter edit.
// A replacement of one word, or one with a different number of letters, gives nothing.
std::optional<RespacedLetterMove> splitLetterMove(const TextEdit& edit, std::u16string_view text) {
  const std::u16string letters = text::removingCharacters(edit.original, text::is::whitespace);
  const std::u16string replacementLetters = text::removingCharacters(edit.replacement, text::is::whitespace);
  const std::vector<WordAndGap> pairs = wordsAndGaps(edit.replacement);
  if (pairs.size() <= 1 || text::graphemeCount(letters) != text::graphemeCount(replacementLetters))
    return std::nullopt;

  // The original's letters cut to the lengths of the replacement's words.
  const std::vector<text::Range> characters = text::graphemeRanges(letters);
  std::vector<std::u16string_view> pieces;
  std::size_t next = 0;
  for (const WordAndGap& pair : pairs) {
    const std::size_t length = text::graphemeCount(pair.word);
    if (next + length > characters.size()) return std::nullopt;
    const std::size_t from = next < characters.size() ? characters[next].start : letters.size();
    // The last word has no character after it to mark its end, so the end of the letters stands
    // in.
    const std::size_t to = next + length < characters.size() ? characters[next + length].start : letters.size();
    pieces.push_back(text::slice(letters, {from, to}));
    next += length;
  }

  RespacedLetterMove result;
  result.text = text.substr(0, edit.range.start);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // Offsets are taken in the re-spaced text while it is being built, so the letter edits fit
    // `result.text` and not `text`.
    const std::size_t at = result.text.size();
    result.text += pieces[i];
    if (!text::canonicallyEqual(pieces[i], pairs[i].word))
      result.letterEdits.push_back({{at, result.text.size()}, std::u16string(pieces[i]), std::u16string(pairs[i].word)});
    result.text += pairs[i].gap;
  }
  result.text += text.substr(edit.range.end);
  return result;
}

// A string that starts with whitespace yields an empty first word: " a b" gives ("", " "), ("a", "
// "), ("b", ""). An empty string gives no pairs.
std::vector<WordAndGap> wordsAndGaps(std::u16string_view string) {
  std::vector<WordAndGap> pairs;
  const std::vector<text::Range> characters = text::graphemeRanges(string);
  auto c = characters.begin();
  const auto offset = [&](auto it) { return it == characters.end() ? string.size() : it->start; };
  while (c != characters.end()) {
    const std::size_t wordStart = offset(c);
    while (c != characters.end() && !text::isWhitespace(slice(string, *c))) ++c;
    const std::size_t gapStart = offset(c);
    while (c != characters.end() && text::isWhitespace(slice(string, *c))) ++c;
    pairs.push_back({string.substr(wordStart, gapStart - wordStart), string.substr(gapStart, offset(c) - gapStart)});
  }
  return pairs;
}

}  // namespace quellmar::EditGuardrail
