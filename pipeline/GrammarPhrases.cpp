/*
 * Finds fixed wordings in tokenised text and proposes a replacement for part of each. The
 * constructor reads every rule into a list of elements once; apply then tries each pattern at each
 * token, and focusAt walks the elements from there and returns the bracketed token range or
 * nothing. Words are matched in their lower-case form, while $1 to $9 bring back the typed text.
 * Fixes are only appended and the text stays as it was, so one rule cannot see what another
 * proposed, and overlapping fixes can both appear.
 */
#include "pipeline/GrammarPhrases.h"

#include <algorithm>
#include <stdexcept>

#include "platform/text/CharacterClass.h"
#include "platform/text/Characters.h"
#include "platform/text/Transform.h"
#include "platform/text/Utf.h"

namespace quellmar {

using WordSet = std::set<std::u16string, std::less<>>;

struct PhraseTable::Element {
  enum class Type { words, anyWord, wordClass, vowelWord, endings, mark, clauseStart, clauseEnd, notNext, notBefore };
  Type type = Type::anyWord;
  WordSet words;                          // words, notNext, notBefore
  // Points into the table's own classes_ and owns nothing, so that map must outlive the element.
  const std::set<std::u16string, std::less<>>* wordClass = nullptr;
  std::u16string mark;
  bool inFocus = false;
  bool attached = false;  // no whitespace before its token

  bool consumes() const { return type != Type::clauseStart && type != Type::clauseEnd && type != Type::notNext &&
                                 type != Type::notBefore; }
};

struct PhraseTable::Pattern {
  std::vector<Element> elements;
  std::u16string replacement;
  RuleSet kinds;
};

namespace {

// The words of `list`, with a class's words in place of its @name.
WordSet alternatives(std::u16string_view list, const WordClasses& classes) {
  WordSet words;
  std::size_t from = 0;
  // The last alternative has no bar after it, so the loop ends from inside, once that word is
  // stored. A word listed twice is kept once.
  for (std::size_t bar = list.find(u'|'); ; bar = list.find(u'|', from)) {
    const std::u16string_view word = list.substr(from, bar == std::u16string_view::npos ? bar : bar - from);
    if (word.size() > 1 && word.front() == u'@') {
      const auto found = classes.find(word.substr(1));
      if (found == classes.end()) throw std::logic_error("a pattern names an unknown word class: " + text::toUtf8(word));
      words.insert(found->second.begin(), found->second.end());
    } else {
      words.emplace(word);
    }
    if (bar == std::u16string_view::npos) break;
    from = bar + 1;
  }
  return words;
}

// Accents are folded off the first character before the test, so "água" counts as beginning with
// "a". The vowels are listed in lower case only, so the caller must pass a lower-case word.
bool beginsWithVowel(std::u16string_view lower) {
  if (lower.empty()) return false;
  const std::u16string first = text::folded(text::characters(lower).front(), text::Folding::diacritics);
  return first.size() == 1 && std::u16string_view(u"aeiou").find(first.front()) != std::u16string_view::npos;
}

// More than one letter is required, so that a lone capital such as "A" at the start of a sentence
// can still be fixed.
bool isShouted(std::u16string_view typed) {
  return text::countCharacters(typed, text::is::letter) > 1 && !text::anyCharacter(typed, text::isLowercaseCharacter);
}

}  // namespace

// parse must get the member classes_, not the parameter, which has been moved from by then,
// because elements keep pointers into the map. A copied table's patterns would still point into
// the source's map, so copying has to stay deleted.
PhraseTable::PhraseTable(std::vector<PhraseRule> rules, WordClasses classes) : classes_(std::move(classes)) {
  for (const PhraseRule& rule : rules) patterns_.push_back(parse(rule, classes_));
}

// Defined here because destroying patterns_ needs the complete Pattern and Element, which the
// header only declares.
PhraseTable::~PhraseTable() = default;

// Brackets and the + are peeled off first, so that what remains decides the element's type. The
// order of the tests matters: @vowel comes before the class lookup, which throws for a name that
// is not in the map, and the checks for more than one character let a lone "!" fall through to the
// mark test.
PhraseTable::Pattern PhraseTable::parse(const PhraseRule& rule, const WordClasses& classes) {
  Pattern pattern{{}, std::u16string(rule.replacement), rule.kinds};
  bool inFocus = false;
  for (std::u16string_view piece : text::splitAtWhitespace(rule.pattern)) {
    bool closes = false;
    if (piece.size() > 1 && piece.front() == u'[') {
      inFocus = true;
      piece.remove_prefix(1);
    }
    if (piece.size() > 1 && piece.back() == u']') {
      closes = true;
      piece.remove_suffix(1);
    }
    Element element;
    element.inFocus = inFocus;
    if (piece.size() > 1 && piece.front() == u'+') {
      element.attached = true;
      piece.remove_prefix(1);
    }
    if (piece == u"^") {
      element.type = Element::Type::clauseStart;
    } else if (piece == u"$") {
      element.type = Element::Type::clauseEnd;
    } else if (piece == u"*") {
      element.type = Element::Type::anyWord;
    } else if (piece == u"@vowel") {
      element.type = Element::Type::vowelWord;
    } else if (piece.front() == u'@' && piece.find(u'|') == std::u16string_view::npos) {
      const auto found = classes.find(piece.substr(1));
      if (found == classes.end()) throw std::logic_error("a pattern names an unknown word class: " + text::toUtf8(piece));
      element.type = Element::Type::wordClass;
      element.wordClass = &found->second;
    } else if (piece.size() > 1 && piece.front() == u'-') {
      element.type = Element::Type::endings;
      // The dash is optional after the first alternative, so "-ing|ed" and "-ing|-ed" read alike.
      for (std::u16string_view ending : alternatives(piece, classes)) element.words.emplace(ending.substr(ending.front() == u'-'));
    } else if (piece.size() > 1 && (piece.front() == u'!' || piece.front() == u'~')) {
      element.type = piece.front() == u'!' ? Element::Type::notNext : Element::Type::notBefore;
      element.words = alternatives(piece.substr(1), classes);
    } else if (text::characters(piece).size() == 1 && text::isPunctuation(piece)) {
      element.type = Element::Type::mark;
      element.mark = std::u16string(piece);
    } else {
      element.type = Element::Type::words;
      element.words = alternatives(piece, classes);
    }
    pattern.elements.push_back(std::move(element));
    // Cleared only after the element has taken its flag, so the piece that carries the closing
    // bracket still belongs to the focus.
    if (closes) inFocus = false;
  }
  return pattern;
}

// `at` moves past consuming elements only; the zero-width ones test around it and continue. For
// "entre [eu] e" on the text "entre eu e" from token 0, "eu" is token 1 and the result is {1, 2},
// the end being one past the last focus token.
std::optional<std::pair<std::size_t, std::size_t>> PhraseTable::focusAt(const Pattern& pattern, const GrammarText& text,
                                                                        std::size_t at) {
  const auto& tokens = text.tokens;
  std::size_t focusStart = std::u16string::npos, focusEnd = 0;
  const std::size_t first = at;
  for (const Element& element : pattern.elements) {
    using Type = Element::Type;
    switch (element.type) {
      case Type::clauseStart:
        if (!text.startsClause(at)) return std::nullopt;
        continue;
      case Type::clauseEnd:
        if (at == 0 || !text.endsClauseAfter(at - 1)) return std::nullopt;
        continue;
      case Type::notNext:
        // With no token left there is nothing to forbid, so this passes at the end of the text, as
        // notBefore does at its start.
        if (at < tokens.size() && tokens[at].kind != GrammarToken::Kind::other &&
            element.words.contains(tokens[at].lower))
          return std::nullopt;
        continue;
      case Type::notBefore:
        if (at > 0 && tokens[at - 1].kind != GrammarToken::Kind::other && element.words.contains(tokens[at - 1].lower))
          return std::nullopt;
        continue;
      default:
        break;
    }
    if (at >= tokens.size()) return std::nullopt;
    const GrammarToken& token = tokens[at];
    // The first token may open a line but a later one may not, which keeps the consumed tokens on
    // one line.
    if (at > first && token.lineBreakBefore) return std::nullopt;
    if (element.attached && token.spaceBefore) return std::nullopt;
    bool matches = false;
    switch (element.type) {
      case Type::words: matches = token.isWord() && element.words.contains(token.lower); break;
      case Type::anyWord: matches = token.isWord(); break;
      case Type::wordClass: matches = token.isWord() && element.wordClass->contains(token.lower); break;
      case Type::vowelWord: matches = token.isWord() && beginsWithVowel(token.lower); break;
      case Type::endings:
        matches = token.isWord() && std::ranges::any_of(element.words, [&](const std::u16string& ending) {
          // At least two code units must stand before the ending: for "ing", "bring" passes and
          // "king" does not.
          return token.lower.size() > ending.size() + 1 && token.lower.ends_with(ending);
        });
        break;
      case Type::mark: matches = token.kind == GrammarToken::Kind::mark && text.typed(token) == element.mark; break;
      default: break;
    }
    if (!matches) return std::nullopt;
    if (element.inFocus) {
      if (focusStart == std::u16string::npos) focusStart = at;
      focusEnd = at + 1;
    }
    ++at;
  }
  // A pattern without brackets yields no match, since there would be no range to replace.
  if (focusStart == std::u16string::npos) return std::nullopt;
  return std::pair{focusStart, focusEnd};
}

void PhraseTable::apply(const GrammarText& text, std::vector<GrammarFix>& fixes) const {
  for (const Pattern& pattern : patterns_) {
    for (std::size_t at = 0; at < text.tokens.size(); ++at) {
      const auto focus = focusAt(pattern, text, at);
      if (!focus) continue;
      const GrammarToken& first = text.tokens[focus->first];
      const GrammarToken& last = text.tokens[focus->second - 1];
      const std::u16string_view typed = text.text.substr(first.start, last.end - first.start);
      if (isShouted(typed)) continue;
      std::u16string replacement;
      for (std::size_t i = 0; i < pattern.replacement.size(); ++i) {
        const char16_t c = pattern.replacement[i];
        if (c == u'$' && i + 1 < pattern.replacement.size() && pattern.replacement[i + 1] >= u'1' &&
            pattern.replacement[i + 1] <= u'9') {
          // $1 is the first token of the focus. A number past its end adds nothing: with a focus
          // of two tokens, $3 disappears from the replacement, digit included.
          const std::size_t index = focus->first + (pattern.replacement[++i] - u'1');
          if (index < focus->second) replacement += text.typed(text.tokens[index]);
        } else {
          replacement += c;
        }
      }
      fixes.push_back({first.start, last.end, text.inTextStyle(replacement, typed), pattern.kinds});
    }
  }
}

}  // namespace quellmar
