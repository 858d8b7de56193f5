/*
 * Names the correction rules an edit falls under, or returns nothing when it is no correction.
 * classified first refuses unusual marks, new list items and changed line break counts, then
 * compares blanks, punctuation and letters as separate layers that add to one set, so a single
 * edit can carry several rules. Letters are compared with umlauts written out, and only words that
 * still differ go on to the word tests. When classified finds nothing, rules asks the curated
 * grammar rules of the language. The character tables are searched with NFC forms, so composed and
 * decomposed spellings count as the same character.
 */
#include <algorithm>
#include <map>

#include "pipeline/EditGuardrail.h"
#include "pipeline/GrammarRules.h"
#include "platform/log/Logger.h"
#include "platform/text/Characters.h"
#include "platform/text/Transform.h"

namespace quellmar::EditGuardrail {

namespace {

using platform::Logger;

bool holds(const CharacterSet& set, std::u16string_view character) { return set.contains(text::nfc(character)); }

CharacterSet charactersIn(std::u16string_view string, const CharacterSet& set) {
  CharacterSet found;
  for (std::u16string_view c : text::characters(string)) {
    if (holds(set, c)) found.insert(text::nfc(c));
  }
  return found;
}

// True for an empty set, which is why classified checks that `marks` is not empty before it picks
// a rule this way. The marks are not normalised here; changedMarks has already done so.
bool allIn(const CharacterSet& marks, const CharacterSet& set) {
  return std::ranges::all_of(marks, [&](const std::u16string& mark) { return set.contains(mark); });
}

bool allIn(const CharacterSet& marks, const std::vector<std::u16string>& list) {
  return std::ranges::all_of(marks, [&](const std::u16string& mark) { return std::ranges::find(list, mark) != list.end(); });
}

// The same change, "house" → "House", is capitalisation after "Nice. " but noun capitalisation
// after "the ".
CorrectionRule capitalRule(std::size_t position, std::u16string_view text) {
  return isSentenceStart(position, text) ? CorrectionRule::capitalisation : CorrectionRule::nounCapitalisation;
}

// How each umlaut letter is written out, in the order the spellings are applied.
struct UmlautSpelling {
  std::u16string_view letter;
  std::u16string_view spelling;
};
constexpr UmlautSpelling umlautSpellings[] = {{u"ä", u"ae"}, {u"ö", u"oe"}, {u"ü", u"ue"}, {u"ß", u"ss"}};

// The spelling of an umlaut letter of either case; empty for any other character.
std::u16string_view umlautSpelling(std::u16string_view character) {
  if (!holds(umlautLetters(), character)) return {};
  // Lowercasing lets the four table entries serve both cases, the capital ẞ included.
  const std::u16string lower = text::nfc(text::lowercased(character));
  for (const auto& [letter, spelling] : umlautSpellings) {
    if (lower == letter) return spelling;
  }
  return {};
}

}  // namespace

// Function-local statics: built once, on first use, safely from any thread.

const CharacterSet& allowedMarks() {
  // An edit that changes the count of any other mark, such as a bracket or an asterisk, is refused
  // by classified, whether it adds the mark or takes it away.
  static const CharacterSet marks{u".",      u",",      u";",      u":",      u"!",      u"?",
                                  u"\u2026", u"'",      u"\u2019", u"\u02BC", u"\u2018", u"\"",
                                  u"\u201C", u"\u201D", u"\u201E", u"\u201A", u"\u00AB", u"\u00BB",
                                  u"-",      u"\u2010", u"\u2013", u"\u2014"};
  return marks;
}

// U+2018 is among the allowed marks but not here, so a change that involves it is not classed as
// an apostrophe fix.
const CharacterSet& apostrophes() {
  static const CharacterSet marks{u"'", u"\u2019", u"\u02BC"};
  return marks;
}

const CharacterSet& listMarkers() {
  static const CharacterSet marks{u"-", u"*", u"\u2022", u"\u2013", u"\u2014"};
  return marks;
}

const CharacterSet& umlautLetters() {
  static const CharacterSet letters{u"ä", u"ö", u"ü", u"ß", u"Ä", u"Ö", u"Ü", u"\u1E9E"};
  return letters;
}

const CharacterSet& sentenceEndings() {
  static const CharacterSet marks{u".", u"!", u"?", u"\u2026"};
  return marks;
}

const std::vector<std::u16string>& commaMarks() {
  static const std::vector<std::u16string> marks{u","};
  return marks;
}

namespace {

std::optional<RuleSet> classified(const TextEdit& edit, std::u16string_view text,
                                  std::optional<CorrectionLanguage> language) {
  const std::u16string original = text::nfc(edit.original);
  const std::u16string replacement = text::nfc(edit.replacement);
  const std::size_t start = edit.range.start;
  // Texts that differ only in how their characters are composed end here, as nothing visible
  // changes.
  if (original == replacement) return std::nullopt;

  const CharacterSet marks = changedMarks(original, replacement);
  if (!allIn(marks, allowedMarks())) {
    Logger::app().info("Rejected an edit that brought in a mark corrections do not use");
    return std::nullopt;
  }
  if (opensListItem(start, original, replacement, text)) {
    Logger::app().info("Rejected an edit that opened a line with a list marker");
    return std::nullopt;
  }
  // Only the number of line breaks is compared, not where they stand.
  if (text::countCharacters(original, text::is::lineBreak) != text::countCharacters(replacement, text::is::lineBreak)) {
    Logger::app().info("Rejected an edit that added or removed a line break");
    return std::nullopt;
  }

  RuleSet found;

  const std::u16string originalLetters = text::removingCharacters(original, text::is::whitespace);
  const std::u16string replacementLetters = text::removingCharacters(replacement, text::is::whitespace);
  // Two tests are needed. "th ecat" → "the cat" keeps one space on both sides and is caught
  // because the letters are equal; "alot" → "a lott" changes its letters as well and is caught
  // because the blanks differ.
  if (originalLetters == replacementLetters || text::keepingCharacters(original, text::is::whitespace) !=
                                                   text::keepingCharacters(replacement, text::is::whitespace))
    found.insert(CorrectionRule::spacing);

  const std::u16string originalPunctuation = text::keepingCharacters(original, text::is::punctuation);
  const std::u16string replacementPunctuation = text::keepingCharacters(replacement, text::is::punctuation);
  // This compares the marks in sequence, while `marks` holds only changed counts. Swapping a
  // quotation mark and a comma therefore changes the punctuation but leaves `marks` empty, and
  // ends up as otherPunctuation.
  const bool punctuationChanged = originalPunctuation != replacementPunctuation;
  if (punctuationChanged) {
    if (touchesNumberOrSwapsEnding(edit, text)) return std::nullopt;
    // An edit gets one punctuation rule at most, and the first match wins, so a full stop that
    // closes a line is a sentence ending before it can be anything else.
    if (addsSentenceEnding(edit.range.end, original, replacement, text)) {
      found.insert(CorrectionRule::sentenceEndings);
    } else if (!marks.empty() && allIn(marks, apostrophes())) {
      found.insert(CorrectionRule::apostrophes);
    } else if (!marks.empty() && allIn(marks, commaMarks())) {
      found.insert(CorrectionRule::commas);
    } else {
      found.insert(CorrectionRule::otherPunctuation);
    }
  }

  const std::u16string originalWord = text::removingCharacters(originalLetters, text::is::punctuation);
  const std::u16string replacementWord = text::removingCharacters(replacementLetters, text::is::punctuation);
  const std::u16string originalFolded = foldingUmlauts(originalWord);
  const std::u16string replacementFolded = foldingUmlauts(replacementWord);
  const bool foldedSameOnceLowerCased = sameOnceLowerCased(originalFolded, replacementFolded);

  // "fuer" → "für" differs as written, but both fold to "fuer", so it is an umlaut fix. The
  // reverse edit lowers the umlaut count from 1 to 0 and is refused.
  if (!sameOnceLowerCased(originalWord, replacementWord) && foldedSameOnceLowerCased) {
    if (umlautCount(replacement) < umlautCount(original)) {
      Logger::app().info("Rejected an edit that spelled an umlaut away");
      return std::nullopt;
    }
    found.insert(CorrectionRule::umlauts);
  }
  // The folded words differ in case alone here, as in "haus" → "Haus"; where the edit starts
  // decides which capital rule applies.
  if (!text::canonicallyEqual(originalFolded, replacementFolded) && foldedSameOnceLowerCased)
    found.insert(capitalRule(start, text));
  if (!foldedSameOnceLowerCased) {
    std::optional<RuleSet> words = wordRules(original, replacement, language);
    if (!words) {
      // A word changed next to a punctuation change: judge the letters alone.
      if (!punctuationChanged) return std::nullopt;
      // These forms have lost their blanks as well as their punctuation, so several words are
      // judged here as one run of letters.
      words = wordRules(originalWord, replacementWord, language);
      if (!words) return std::nullopt;
    }
    found.insert(words->begin(), words->end());
    // A changed word may also change its first letter's case; the capital rule is added to the
    // word rules, so both have to be allowed.
    if (changesInitialCase(original, replacement)) found.insert(capitalRule(start, text));
  }

  // An empty set would pass allAllowed under any settings, so finding no rule has to be reported
  // as no correction.
  if (found.empty()) return std::nullopt;
  return found;
}

}  // namespace

std::optional<RuleSet> rules(const TextEdit& edit, std::u16string_view text,
                             std::optional<CorrectionLanguage> language) {
  // The grammar rules are asked after every empty result, the early refusals in classified
  // included, so such a refusal is not yet final.
  if (auto found = classified(edit, text, language)) return found;
  // What the word tests cannot tell ("the the", "should of" → "should
  // have"), a curated rule of the language may know.
  return language ? grammarRuleKinds(edit, text, *language) : std::nullopt;
}

// Marks of `a` count up and those of `b` count down, so what is left over was added or removed.
// "a, b" → "a; b" gives both the comma and the semicolon; a mark that only moves cancels out.
CharacterSet changedMarks(std::u16string_view a, std::u16string_view b) {
  std::map<std::u16string, int> counts;
  for (std::u16string_view c : text::characters(a)) {
    if (text::is::punctuationOrSymbol(c)) ++counts[text::nfc(c)];
  }
  for (std::u16string_view c : text::characters(b)) {
    if (text::is::punctuationOrSymbol(c)) --counts[text::nfc(c)];
  }
  CharacterSet changed;
  for (const auto& [mark, count] : counts) {
    if (count != 0) changed.insert(mark);
  }
  return changed;
}

// "Milk" → "- Milk" at the start of a line opens a list item. "-5" does not, for want of a blank
// after the marker, and neither does an original that already began with the same marker.
bool opensListItem(std::size_t start, std::u16string_view original, std::u16string_view replacement,
                   std::u16string_view text) {
  const std::vector<std::u16string_view> added = text::characters(replacement);
  if (added.empty() || !holds(listMarkers(), added[0])) return false;
  if (!original.empty() && text::canonicallyEqual(text::characterAfter(original, 0), added[0])) return false;
  if (added.size() < 2 || !text::isWhitespace(added[1])) return false;
  return start == 0 || text::isLineBreak(text::characterBefore(text, start));
}

bool hasNumberPunctuation(std::u16string_view string) {
  const std::vector<std::u16string_view> c = text::characters(string);
  // The mark needs a number on both sides, so "3.5" counts and "3." does not. Writing the bound as
  // `i + 1 < c.size()` keeps it from wrapping around on an empty string.
  for (std::size_t i = 1; i + 1 < c.size(); ++i) {
    if (text::isPunctuation(c[i]) && text::isNumber(c[i - 1]) && text::isNumber(c[i + 1])) return true;
  }
  return false;
}

bool touchesNumberOrSwapsEnding(const TextEdit& edit, std::u16string_view text) {
  const std::u16string_view before = text::characterBefore(text, edit.range.start);
  const std::u16string_view after = text::characterAfter(text, edit.range.end);
  // The edit may hold nothing but the mark, so its neighbours in the text are joined on: inserting
  // "." between 3 and 5 is seen as "3.5".
  const auto between = [&](std::u16string_view middle) {
    std::u16string joined(before);
    joined += middle;
    joined += after;
    return joined;
  };
  if (hasNumberPunctuation(between(edit.original)) || hasNumberPunctuation(between(edit.replacement))) return true;
  const CharacterSet originalEndings = charactersIn(edit.original, sentenceEndings());
  const CharacterSet replacementEndings = charactersIn(edit.replacement, sentenceEndings());
  // With endings on one side only, one was added or removed, not swapped. "." → "!" shares none
  // and counts as a swap, while "?" → "?!" keeps the question mark and does not.
  if (originalEndings.empty() || replacementEndings.empty()) return false;
  return std::ranges::none_of(originalEndings,
                              [&](const std::u16string& ending) { return replacementEndings.contains(ending); });
}

bool addsSentenceEnding(std::size_t end, std::u16string_view original, std::u16string_view replacement,
                        std::u16string_view text) {
  // Only blanks may follow the edit up to the line break or the end of the text; anything else
  // means the mark would land in the middle of a line.
  for (std::size_t position = end;;) {
    const std::u16string_view c = text::characterAfter(text, position);
    if (c.empty() || text::isLineBreak(c)) break;
    if (!text::isWhitespace(c)) return false;
    position += c.size();
  }
  std::size_t kept = replacement.size();
  for (std::u16string_view c = text::characterBefore(replacement, kept); !c.empty() && holds(sentenceEndings(), c);
       c = text::characterBefore(replacement, kept))
    kept -= c.size();
  // What is left without its closing marks has to equal the original: "done" → "done." passes, but
  // "done!" → "done!!" is stripped to "done" and fails.
  return kept < replacement.size() && text::canonicallyEqual(replacement.substr(0, kept), original);
}

// Folding goes one way, from the umlaut to its spelling, and leaves an existing "ue" alone; that
// is how "für" and "fuer" meet in one form.
std::u16string foldingUmlauts(std::u16string_view string) {
  std::u16string folded;
  folded.reserve(string.size());
  for (std::u16string_view c : text::characters(string)) {
    const std::u16string_view spelling = umlautSpelling(c);
    folded += spelling.empty() ? c : spelling;
  }
  return folded;
}

std::size_t umlautCount(std::u16string_view string) {
  return text::countCharacters(string, [](std::u16string_view c) { return holds(umlautLetters(), c); });
}

// Walks back over blanks to the nearest other character. In "Nice. house" position 6 leads to the
// full stop, so a sentence starts there; after a comma it does not. The start of the text and of a
// line count as well.
bool isSentenceStart(std::size_t position, std::u16string_view text) {
  for (std::u16string_view c = text::characterBefore(text, position); !c.empty();
       c = text::characterBefore(text, position)) {
    if (text::isLineBreak(c)) return true;
    if (!text::isWhitespace(c)) return holds(sentenceEndings(), c);
    // A character can take up several code units, so the step is its size and not 1.
    position -= c.size();
  }
  return true;
}

}  // namespace quellmar::EditGuardrail
