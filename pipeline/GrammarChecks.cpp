/*
 * Looks for grammar slips by walking the tokens of a text, mostly in neighbouring pairs, and
 * appends a fix for each one found. The text itself is never changed here: a fix holds a start, an
 * end, the replacement and the kinds of rule it falls under, and is added to the caller's list
 * after whatever is already there. The checks share no state, so none depends on another having
 * run. Most of them ask the dictionary before proposing a form, so an unknown word is usually left
 * alone.
 */
#include "pipeline/GrammarChecks.h"

#include <algorithm>

#include "pipeline/Contractions.h"
#include "pipeline/SpellCheck.h"
#include "platform/text/CharacterClass.h"
#include "platform/text/Characters.h"
#include "platform/text/Transform.h"

namespace quellmar {

void doubledWords(const GrammarText& text, const DoubledWords& words, std::vector<GrammarFix>& fixes) {
  const auto& tokens = text.tokens;
  // Written as i + 1 < size because size() - 1 would wrap around on an empty token list.
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const GrammarToken& first = tokens[i];
    const GrammarToken& second = tokens[i + 1];
    // Comparing the lower-case forms lets "The the" match.
    if (!first.isWord() || !second.isWord() || second.lineBreakBefore || first.lower != second.lower) continue;
    if (text.isShouted(second)) continue;
    // Any other word the language writes, typed twice in lower case.
    const bool longWordTwice = words.longFrom &&
                               text::countCharacters(first.lower, text::is::letter) >= *words.longFrom &&
                               !words.mayStandTwice.contains(first.lower) &&
                               text.typed(first) == first.lower && text.typed(second) == second.lower &&
                               isKnownAsWritten(first.lower, text.language);
    // The short list applies whatever the case typed, while the long-word path needs both words in
    // lower case, so a repeated capitalised name is kept.
    if (!words.neverTwice.contains(first.lower) && !longWordTwice) continue;
    // The range starts at the end of the first word, so the gap goes along with the second. Three
    // in a row give two fixes that meet without overlapping.
    fixes.push_back({first.end, second.end, u"", {CorrectionRule::typos}});
  }
}

void contractions(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  for (const GrammarToken& token : text.tokens) {
    if (!token.isWord()) continue;
    const std::u16string_view typed = text.typed(token);
    const auto contraction = contractionOf(typed, text.language, text.apostrophe);
    // A spelling that is a word in its own right is kept, even when a contraction exists for it.
    if (!contraction || isKnownAsWritten(typed, text.language)) continue;
    // An apostrophe put in or moved, and with it the space or the letters
    // the word left out or mistyped.
    RuleSet kinds{CorrectionRule::apostrophes};
    if (text::anyCharacter(*contraction, text::is::whitespace)) kinds.insert(CorrectionRule::spacing);
    auto letters = [](std::u16string_view word) {
      return text::lowercased(text::keepingCharacters(word, text::is::letter));
    };
    // Only letters are compared, without case: "dont" and "don't" both reduce to "dont", so that
    // fix counts as an apostrophe alone.
    if (letters(typed) != letters(*contraction)) kinds.insert(CorrectionRule::typos);
    fixes.push_back({token.start, token.end, *contraction, std::move(kinds)});
  }
}

void pluralAfterDeterminers(const GrammarText& text, const GrammarWords& determiners, std::vector<GrammarFix>& fixes,
                            const std::function<bool(std::size_t)>& isDeterminer) {
  const auto& tokens = text.tokens;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const GrammarToken& noun = tokens[i + 1];
    if (!tokens[i].isWord() || !determiners.contains(tokens[i].lower) || !noun.isWord() || noun.lineBreakBefore) continue;
    // An empty function would throw when called, so it is tested first; without one, every listed
    // determiner counts.
    if (isDeterminer && !isDeterminer(i)) continue;
    const std::u16string& word = noun.lower;
    // A noun typed with any capital is skipped, as it may be a name, and one already ending in s
    // would gain a second.
    if (text.typed(noun) != word || word.size() < 3 || word.ends_with(u"s")) continue;
    const std::u16string plural = word + u"s";
    if (!isKnownAsWritten(word, text.language) || !isKnownAsWritten(plural, text.language)) continue;
    fixes.push_back({noun.start, noun.end, plural, {CorrectionRule::grammar}});
  }
}

void pluralAgreement(const GrammarText& text, const PluralAgreement& rule, std::vector<GrammarFix>& fixes) {
  const auto& tokens = text.tokens;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const GrammarToken& pronoun = tokens[i];
    const GrammarToken& verb = tokens[i + 1];
    if (!pronoun.isWord() || !verb.isWord() || verb.lineBreakBefore || !rule.pronouns.contains(pronoun.lower) ||
        text.isShouted(verb))
      continue;
    const bool afterClauseWord = i > 0 && tokens[i - 1].isWord() && rule.clauseWords.contains(tokens[i - 1].lower);
    if (rule.atClauseStart && !text.startsClause(i) && !afterClauseWord) continue;
    if (i > 0 && tokens[i - 1].isWord() && rule.notAfter.contains(tokens[i - 1].lower)) continue;
    if (rule.notVerbs.contains(verb.lower)) continue;
    std::u16string plural;
    // An irregular form is taken from the table as it stands, with no dictionary lookup for either
    // form.
    if (const auto irregular = rule.irregular.find(verb.lower); irregular != rule.irregular.end()) {
      plural = irregular->second;
    } else {
      for (const auto& [ending, replacement] : rule.endings) {
        // At least two characters must remain before the ending. With "e" replaced by "ent",
        // "mange" gives "mangent"; the first candidate the dictionary knows wins, so the order of
        // the endings matters.
        if (verb.lower.size() <= ending.size() + 1 || !verb.lower.ends_with(ending)) continue;
        std::u16string candidate = verb.lower.substr(0, verb.lower.size() - ending.size()) + replacement;
        if (isKnownAsWritten(candidate, text.language)) {
          plural = std::move(candidate);
          break;
        }
      }
      // A verb the dictionary doesn't know is more likely a misspelling than a wrong form.
      if (plural.empty() || !isKnownAsWritten(verb.lower, text.language)) continue;
    }
    fixes.push_back({verb.start, verb.end, text.inTextStyle(plural, text.typed(verb)), {CorrectionRule::grammar}});
  }
}

namespace {

bool endsWithAny(const std::u16string& word, const std::vector<std::u16string>& endings) {
  return std::ranges::any_of(endings, [&](const std::u16string& ending) { return word.ends_with(ending); });
}

bool beginsWithAny(const std::u16string& word, const std::vector<std::u16string>& onsets) {
  return std::ranges::any_of(onsets, [&](const std::u16string& onset) { return word.starts_with(onset); });
}

// The determiners of the gender the noun's ending makes certain, by the
// other gender's; none when its ending leaves the gender open.
const std::map<std::u16string, std::u16string, std::less<>>* determinersOfGender(const std::u16string& noun,
                                                                                  const ArticleGender& rule) {
  // Feminine endings are tried first, so they decide for a noun that matches both lists. A noun
  // with an onset set apart gives null at once, without trying the masculine endings. The result
  // points into the rule and lives only as long as it does.
  if (endsWithAny(noun, rule.feminineEndings))
    return beginsWithAny(noun, rule.feminineOnsetsApart) ? nullptr : &rule.feminineOf;
  if (endsWithAny(noun, rule.masculineEndings))
    return beginsWithAny(noun, rule.masculineOnsetsApart) ? nullptr : &rule.masculineOf;
  return nullptr;
}

}  // namespace

void articleGender(const GrammarText& text, const ArticleGender& rule, std::vector<GrammarFix>& fixes) {
  const auto& tokens = text.tokens;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const GrammarToken& determiner = tokens[i];
    const GrammarToken& noun = tokens[i + 1];
    if (!determiner.isWord() || !noun.isWord() || noun.lineBreakBefore || text.isShouted(determiner)) continue;
    const std::u16string& word = noun.lower;
    if (text.typed(noun) != word || word.size() < 4 || rule.exceptions.contains(word)) continue;
    const auto* forms = determinersOfGender(word, rule);
    if (!forms) continue;
    const auto form = forms->find(determiner.lower);
    // A determiner that isn't a key of the map, such as one already in the right gender, needs no
    // change.
    if (form == forms->end() || !isKnownAsWritten(word, text.language)) continue;
    fixes.push_back({determiner.start, determiner.end, text.inTextStyle(form->second, text.typed(determiner)),
                     {CorrectionRule::grammar}});
  }
}

}  // namespace quellmar
