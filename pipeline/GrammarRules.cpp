/*
 * Collects the fixes a language's checks find in a text, settles which of them stand, and applies
 * them or matches them against a given edit. Both other public functions go through grammarFixes,
 * which passes one vector to the language's function, then sorts and filters it. fixingGrammar
 * writes the result into the text, while grammarRuleKinds looks only at the sentence around the
 * edit.
 */
#include "pipeline/GrammarRules.h"

#include <algorithm>

#include "pipeline/GrammarLanguages.h"
#include "pipeline/TextDiff.h"
#include "platform/text/CharacterClass.h"
#include "platform/text/Characters.h"

namespace quellmar {

namespace {

void languageFixes(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  switch (text.language) {
    case CorrectionLanguage::english: return englishGrammar(text, fixes);
    case CorrectionLanguage::german: return germanGrammar(text, fixes);
    case CorrectionLanguage::french: return frenchGrammar(text, fixes);
    case CorrectionLanguage::spanish: return spanishGrammar(text, fixes);
    case CorrectionLanguage::italian: return italianGrammar(text, fixes);
    case CorrectionLanguage::dutch: return dutchGrammar(text, fixes);
    case CorrectionLanguage::portuguese: return portugueseGrammar(text, fixes);
  }
}

// Needs the fixes in order and without overlap, since `fix.start - copied` is unsigned and would
// wrap. For "no se" with 3 to 5 becoming "sé", it copies "no ", adds "sé" and goes on from 5.
std::u16string applied(std::u16string_view text, const std::vector<GrammarFix>& fixes) {
  std::u16string out;
  std::size_t copied = 0;
  for (const GrammarFix& fix : fixes) {
    out.append(text.substr(copied, fix.start - copied)).append(fix.replacement);
    copied = fix.end;
  }
  out.append(text.substr(copied));
  return out;
}

// The sentence around the range from `start` to `end`: from the line break or
// the sentence ending before it to the one after it.
text::Range sentenceAround(std::u16string_view text, std::size_t start, std::size_t end) {
  auto endsSentence = [&](std::size_t at) {
    return text::isLineBreak(text.substr(at, 1)) ||
           (at + 1 < text.size() && std::u16string_view(u".!?").find(text[at]) != std::u16string_view::npos &&
            text::isWhitespace(text.substr(at + 1, 1)));
  };
  std::size_t from = std::min(start, text.size());
  while (from > 0 && !endsSentence(from - 1)) --from;
  std::size_t to = std::min(end, text.size());
  while (to < text.size() && !endsSentence(to)) ++to;
  return {from, std::min(to + 1, text.size())};
}

}  // namespace

std::vector<GrammarFix> grammarFixes(std::u16string_view text, CorrectionLanguage language) {
  const GrammarText grammarText(text, language);
  std::vector<GrammarFix> found;
  languageFixes(grammarText, found);
  // Stable, so of two fixes replacing text from the same start, the one found first wins the
  // overlap test below.
  std::ranges::stable_sort(found, {}, &GrammarFix::start);
  std::vector<GrammarFix> fixes;
  for (GrammarFix& fix : found) {
    if (!fixes.empty() && fix.start < fixes.back().end) continue;
    // A fix that changes nothing is dropped here, so it cannot block a later one that overlaps it.
    if (text.substr(fix.start, fix.end - fix.start) == fix.replacement) continue;
    fixes.push_back(std::move(fix));
  }
  return fixes;
}

std::u16string fixingGrammar(std::u16string_view text, CorrectionLanguage language) {
  return applied(text, grammarFixes(text, language));
}

std::optional<RuleSet> grammarRuleKinds(const TextEdit& edit, std::u16string_view text, CorrectionLanguage language) {
  const text::Range sentence = sentenceAround(text, edit.range.start, edit.range.end);
  const std::u16string_view window = text.substr(sentence.start, sentence.length());
  for (const GrammarFix& fix : grammarFixes(window, language)) {
    // Each fix is applied alone and diffed, so it is compared in the form TextDiff gives a change,
    // not by the rule's own range.
    const std::vector<TextEdit> made = TextDiff::edits(window, applied(window, {fix}));
    if (made.size() != 1) continue;
    const TextEdit& candidate = made.front();
    // Candidate offsets count from the window: with the sentence at 10, 4 to 6 means 14 to 16 in
    // the text.
    if (candidate.range.start + sentence.start == edit.range.start &&
        candidate.range.end + sentence.start == edit.range.end && candidate.replacement == edit.replacement)
      return fix.kinds;
  }
  return std::nullopt;
}

}  // namespace quellmar
