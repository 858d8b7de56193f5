/*
 * Compares two texts by cutting them into alternating runs of whitespace and other characters,
 * matching the word runs, and reporting what lies between matches as replacements. For a whole
 * diff, each gap between matches is trimmed, cut into word pairs where the word counts agree,
 * turned into edits and finally joined where neighbours belong together. Both texts are numbered
 * from one key table, and the edits' ranges count UTF-16 units of the first text. The smaller
 * helpers work without atoms: one splits added punctuation off an edit, the others shrink a change
 * to its differing characters, for a whole text or line by line.
 */
#include "pipeline/TextDiff.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "pipeline/TextDiffMatching.h"
#include "platform/text/CharacterClass.h"
#include "platform/text/Characters.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Transform.h"

namespace quellmar::TextDiff {

namespace {

using text::Range;
using text::slice;

// A maximal run of characters that are all whitespace or all not whitespace.
struct Atom {
  Range range;
  std::int32_t textKey = 0;  // equal for canonically equal texts
  bool isWord = false;
};

// One key per text up to canonical equivalence, so atoms compare by number.
// Texts seen before are found as they are; only new ones are normalized.
class TextKeys {
 public:
  // `text` must outlive this object.
  std::int32_t keyOf(std::u16string_view text) {
    if (const auto seen = byText_.find(text); seen != byText_.end()) return seen->second;
    // The size is read before the insertion, so new texts get 0, 1, 2 and so on, while a text
    // already present in its normalized form keeps its old key. An "é" typed as one code point and
    // one typed as "e" plus accent thus share a key.
    const std::int32_t key =
        byCanonicalText_.try_emplace(text::nfc(text), static_cast<std::int32_t>(byCanonicalText_.size())).first->second;
    byText_.emplace(text, key);
    return key;
  }

 private:
  std::unordered_map<std::u16string_view, std::int32_t> byText_;
  std::unordered_map<std::u16string, std::int32_t> byCanonicalText_;
};

// Atoms lie in text order and alternate between words and whitespace. `text` is only a view, so
// the string behind it has to outlive this object.
struct AtomText {
  std::u16string_view text;
  std::vector<Atom> atoms;

  // Whether any character in `range` is not whitespace.
  bool hasWordIn(Range range) const {
    // Finds the first atom that ends after the start of `range`. An atom ending exactly there is
    // skipped: with atoms [0,3), [3,4), [4,7) and the range [3,4), the search begins at [3,4) and
    // stops before [4,7). An empty range between two atoms holds no word, which lets merge join
    // touching edits.
    auto atom = std::lower_bound(atoms.begin(), atoms.end(), range.start,
                                 [](const Atom& a, std::size_t offset) { return a.range.end <= offset; });
    for (; atom != atoms.end() && atom->range.start < range.end; ++atom) {
      if (atom->isWord) return true;
    }
    return false;
  }

  // The texts of atoms [first, last) joined: the stretch of the text they cover.
  std::u16string_view joined(std::size_t first, std::size_t last) const {
    // An empty stretch may sit past the last atom or before the first, where either index below
    // would be out of bounds.
    if (first == last) return {};
    return slice(text, {atoms[first].range.start, atoms[last - 1].range.end});
  }
};

// Grows the last run while the kind of character stays the same: "to  be" gives a word [0,2),
// whitespace [2,4) and a word [4,6). Keys are filled in only once the runs are complete, because a
// key stands for the whole run.
AtomText atoms(std::u16string_view text, TextKeys& keys) {
  AtomText result{text, {}};
  for (Range character : text::graphemeRanges(text)) {
    const bool isWord = !text::isWhitespace(slice(text, character));
    if (!result.atoms.empty() && result.atoms.back().isWord == isWord) {
      result.atoms.back().range.end = character.end;
    } else {
      result.atoms.push_back({character, 0, isWord});
    }
  }
  for (Atom& atom : result.atoms) atom.textKey = keys.keyOf(slice(text, atom.range));
  return result;
}

// Whitespace atoms never match, not even identical ones.
std::vector<std::int32_t> matchKeys(const std::vector<Atom>& atoms) {
  // Whitespace keeps its place in the list, so the positions in a match can index the atoms
  // directly.
  std::vector<std::int32_t> keys;
  keys.reserve(atoms.size());
  for (const Atom& atom : atoms) keys.push_back(atom.isWord ? atom.textKey : kUnmatchable);
  return keys;
}

// Source atoms [sourceBegin, sourceEnd) against target atoms [targetBegin, targetEnd).
struct Stretch {
  std::size_t sourceBegin = 0;
  std::size_t sourceEnd = 0;
  std::size_t targetBegin = 0;
  std::size_t targetEnd = 0;

  bool bothSidesHaveAtoms() const { return sourceBegin < sourceEnd && targetBegin < targetEnd; }
};

// Compares the real text keys, so equal whitespace, which never matches, is dropped here. The
// front goes first and both loops stop when one side runs out, so no atom is dropped twice. For "a
// c" against "a b c" the gap is " " against " b "; the front takes the space and "b " is left as
// an insertion.
void dropCommonEnds(Stretch& gap, const AtomText& source, const AtomText& target) {
  while (gap.bothSidesHaveAtoms() &&
         source.atoms[gap.sourceBegin].textKey == target.atoms[gap.targetBegin].textKey) {
    ++gap.sourceBegin;
    ++gap.targetBegin;
  }
  while (gap.bothSidesHaveAtoms() &&
         source.atoms[gap.sourceEnd - 1].textKey == target.atoms[gap.targetEnd - 1].textKey) {
    --gap.sourceEnd;
    --gap.targetEnd;
  }
}

std::vector<std::size_t> wordIndices(const std::vector<Atom>& atoms, std::size_t begin, std::size_t end) {
  std::vector<std::size_t> words;
  for (std::size_t i = begin; i < end; ++i) {
    if (atoms[i].isWord) words.push_back(i);
  }
  return words;
}

// When both sides hold the same number of words, pairs them in order and cuts
// the gap into the whitespace before, between and after the pairs and the
// pairs themselves; otherwise the gap is one piece.
std::vector<Stretch> splitGap(const Stretch& gap, const AtomText& source, const AtomText& target) {
  const std::vector<std::size_t> sourceWords = wordIndices(source.atoms, gap.sourceBegin, gap.sourceEnd);
  const std::vector<std::size_t> targetWords = wordIndices(target.atoms, gap.targetBegin, gap.targetEnd);
  // A gap without words is at most whitespace on each side and needs no cutting.
  if (sourceWords.empty() || sourceWords.size() != targetWords.size()) return {gap};

  std::vector<Stretch> pieces;
  std::size_t s = gap.sourceBegin;
  std::size_t t = gap.targetBegin;
  for (std::size_t k = 0; k < sourceWords.size(); ++k) {
    // The whitespace piece may be empty on one side or both; appendEdit drops a pair whose texts
    // are equal, including two empty ones. For "b c" against "x  y" the pieces are nothing, "b"
    // with "x", one space with two, "c" with "y", and nothing.
    pieces.push_back({s, sourceWords[k], t, targetWords[k]});
    pieces.push_back({sourceWords[k], sourceWords[k] + 1, targetWords[k], targetWords[k] + 1});
    s = sourceWords[k] + 1;
    t = targetWords[k] + 1;
  }
  pieces.push_back({s, gap.sourceEnd, t, gap.targetEnd});
  return pieces;
}

void appendEdit(const Stretch& piece, const AtomText& source, const AtomText& target, std::vector<TextEdit>& edits) {
  const std::u16string_view oldText = source.joined(piece.sourceBegin, piece.sourceEnd);
  const std::u16string_view newText = target.joined(piece.targetBegin, piece.targetEnd);
  if (text::canonicallyEqual(oldText, newText)) return;
  // An insertion has no source atom to take a range from, so it is anchored at the start of the
  // atom that follows, or at the end of the text. A deletion takes the other branch with an empty
  // `newText`.
  if (piece.sourceBegin == piece.sourceEnd) {
    const std::size_t at =
        piece.sourceBegin < source.atoms.size() ? source.atoms[piece.sourceBegin].range.start : source.text.size();
    edits.push_back({{at, at}, {}, std::u16string(newText)});
  } else {
    const Range range{source.atoms[piece.sourceBegin].range.start, source.atoms[piece.sourceEnd - 1].range.end};
    edits.push_back({range, std::u16string(oldText), std::u16string(newText)});
  }
}

bool sameIgnoringWhitespace(std::u16string_view a, std::u16string_view b) {
  return text::canonicallyEqual(text::removingCharacters(a, text::is::whitespace),
                                text::removingCharacters(b, text::is::whitespace));
}

// Joins an edit onto the one before it when only whitespace lies between them
// and either one is an insertion or together they change whitespace alone.
std::vector<TextEdit> merge(std::vector<TextEdit> edits, const AtomText& source) {
  std::vector<TextEdit> merged;
  for (TextEdit& edit : edits) {
    // An edit that starts before the previous one ends is kept apart, since the stretch between
    // them would run backwards.
    if (merged.empty() || edit.range.start < merged.back().range.end) {
      merged.push_back(std::move(edit));
      continue;
    }
    TextEdit& last = merged.back();
    const Range between{last.range.end, edit.range.start};
    if (source.hasWordIn(between)) {
      merged.push_back(std::move(edit));
      continue;
    }
    const std::u16string_view whitespace = slice(source.text, between);
    std::u16string joinedOld = last.original;
    // The untouched whitespace goes into both the old and the new text, so `original` still equals
    // the source text under the widened range.
    joinedOld.append(whitespace).append(edit.original);
    std::u16string joinedNew = last.replacement;
    joinedNew.append(whitespace).append(edit.replacement);
    // Two replacements stay apart unless letters merely moved across the space: "foo" to "fo" and
    // "bar" to "obar" join, as "foo bar" and "fo obar" differ in whitespace alone, but "foo" to
    // "fob" and "bar" to "baz" do not.
    if (!last.original.empty() && !edit.original.empty() && !sameIgnoringWhitespace(joinedOld, joinedNew)) {
      merged.push_back(std::move(edit));
      continue;
    }
    last = {{last.range.start, edit.range.end}, std::move(joinedOld), std::move(joinedNew)};
  }
  return merged;
}

}  // namespace

std::vector<TextEdit> edits(std::u16string_view from, std::u16string_view to) {
  // Keys from two separate tables could not be compared, so both texts share this one.
  TextKeys keys;
  const AtomText source = atoms(from, keys);
  const AtomText target = atoms(to, keys);
  if (source.atoms.empty() && target.atoms.empty()) return {};

  std::vector<Match> found = matches(matchKeys(source.atoms), matchKeys(target.atoms));
  // An end marker one past the last atoms makes the loop handle the tail after the last match, or
  // the whole text when nothing matched.
  found.push_back({source.atoms.size(), target.atoms.size()});

  std::vector<TextEdit> result;
  std::size_t i = 0;
  std::size_t j = 0;
  for (const Match& match : found) {
    // The gap is what lies strictly between the previous match and this one, so the matches must
    // ascend on both sides.
    Stretch gap{i, match.source, j, match.target};
    dropCommonEnds(gap, source, target);
    for (const Stretch& piece : splitGap(gap, source, target)) appendEdit(piece, source, target, result);
    i = match.source + 1;
    j = match.target + 1;
  }
  return merge(std::move(result), source);
}

// Splits off punctuation that the replacement adds at an end where the original has none. If
// "word" at [4,8) becomes "(word),", the core is characters 1 to 5 of 7, and the result is "("
// inserted at 4 and ")," at 8. `text` must be the text the edit's range refers to.
std::vector<TextEdit> subEdits(const TextEdit& edit, std::u16string_view text) {
  const std::u16string& original = edit.original;
  const std::u16string& replacement = edit.replacement;
  // Pure insertions and deletions stay whole; the front and back characters read below also need
  // both texts to be non-empty.
  if (original.empty() || replacement.empty()) return {edit};

  const std::vector<Range> originalCharacters = text::graphemeRanges(original);
  const std::vector<Range> characters = text::graphemeRanges(replacement);
  std::size_t coreBegin = 0;
  std::size_t coreEnd = characters.size();
  if (!text::is::punctuationOrSymbol(slice(original, originalCharacters.back()))) {
    while (coreEnd > coreBegin && text::is::punctuationOrSymbol(slice(replacement, characters[coreEnd - 1]))) --coreEnd;
  }
  if (!text::is::punctuationOrSymbol(slice(original, originalCharacters.front()))) {
    while (coreBegin < coreEnd && text::is::punctuationOrSymbol(slice(replacement, characters[coreBegin]))) ++coreBegin;
  }
  // Leaves the edit whole when the replacement is nothing but punctuation, so no core remains, or
  // when nothing was trimmed.
  if (coreBegin == coreEnd || (coreBegin == 0 && coreEnd == characters.size())) return {edit};

  const std::u16string_view whole = replacement;
  const std::size_t coreStart = characters[coreBegin].start;
  const std::size_t coreStop = characters[coreEnd - 1].end;
  const std::u16string_view prefix = whole.substr(0, coreStart);
  const std::u16string_view core = whole.substr(coreStart, coreStop - coreStart);
  const std::u16string_view suffix = whole.substr(coreStop);

  std::vector<TextEdit> pieces;
  if (!prefix.empty()) pieces.push_back({{edit.range.start, edit.range.start}, {}, std::u16string(prefix)});
  if (!text::canonicallyEqual(core, original)) pieces.push_back({edit.range, original, std::u16string(core)});
  if (!suffix.empty()) pieces.push_back({{edit.range.end, edit.range.end}, {}, std::u16string(suffix)});

  // An insertion and a replacement at the same start apply in list order
  // onto unadjusted ranges, so a split that changes the result is refused.
  if (!text::canonicallyEqual(TextEdit::apply(pieces, text), TextEdit::apply({&edit, 1}, text))) return {edit};
  return pieces;
}

// Compares whole characters, so a changed accent replaces its letter too. "cat" to "cart" shares
// two characters in front and one behind, which gives location 2, length 0 and "r".
std::optional<MinimalEdit> minimalEdit(std::u16string_view a, std::u16string_view b) {
  const std::vector<Range> charactersA = text::graphemeRanges(a);
  const std::vector<Range> charactersB = text::graphemeRanges(b);
  const auto same = [&](Range inA, Range inB) { return text::canonicallyEqual(slice(a, inA), slice(b, inB)); };

  const std::size_t countA = charactersA.size();
  const std::size_t countB = charactersB.size();
  std::size_t prefix = 0;
  while (prefix < countA && prefix < countB && same(charactersA[prefix], charactersB[prefix])) ++prefix;
  std::size_t suffix = 0;
  // The suffix may not reach into the prefix, or repeated letters would count twice: "aa" to "aaa"
  // has prefix 2 and suffix 0, so one "a" is inserted at 2.
  while (prefix + suffix < countA && prefix + suffix < countB &&
         same(charactersA[countA - 1 - suffix], charactersB[countB - 1 - suffix])) {
    ++suffix;
  }

  const auto middle = [](const std::vector<Range>& characters, std::size_t size, std::size_t prefix,
                         std::size_t suffix) -> Range {
    const std::size_t count = characters.size();
    // With the prefix covering everything, or no suffix, there is no character to take the offset
    // from, and the end of the text stands in.
    return {prefix < count ? characters[prefix].start : size, suffix > 0 ? characters[count - suffix].start : size};
  };
  const Range changed = middle(charactersA, a.size(), prefix, suffix);
  const Range replacement = middle(charactersB, b.size(), prefix, suffix);
  if (changed.empty() && replacement.empty()) return std::nullopt;
  return MinimalEdit{changed.start, changed.length(), std::u16string(slice(b, replacement))};
}

std::vector<MinimalEdit> minimalEditsByLine(std::u16string_view a, std::u16string_view b) {
  std::vector<MinimalEdit> edits;
  // Lines can be paired by position only when both texts have the same number of them; otherwise
  // one edit covers the whole change.
  if (std::ranges::count(a, u'\n') != std::ranges::count(b, u'\n')) {
    if (auto edit = minimalEdit(a, b)) edits.push_back(std::move(*edit));
    return edits;
  }
  std::size_t lineA = 0;
  std::size_t lineB = 0;
  // The bound is inclusive so that an empty last line is still compared. On the last line the end
  // is the text's size, and the next start lies one past it, which ends the loop.
  while (lineA <= a.size()) {
    const auto endA = std::min(a.find(u'\n', lineA), a.size());
    const auto endB = std::min(b.find(u'\n', lineB), b.size());
    if (auto edit = minimalEdit(a.substr(lineA, endA - lineA), b.substr(lineB, endB - lineB))) {
      // Turns the offset within the line into one within `a`: for "ab\ncd" to "ab\nced", 1 in the
      // second line becomes 4. Locations ignore the shifts caused by earlier edits in the list.
      edit->location += lineA;
      edits.push_back(std::move(*edit));
    }
    lineA = endA + 1;
    lineB = endB + 1;
  }
  return edits;
}

}  // namespace quellmar::TextDiff
