/*
 * Puts questions about words to the one shared SpellChecker: whether it accepts them, what it
 * suggests, how common they are and which ones the user taught it. Operations that take a language
 * first turn it into the checker's own name through spellCheckerLanguage, and answer false, zero
 * or nothing when there is none. That lookup takes the same non-recursive mutex, so it must finish
 * before an operation locks for its own calls; the other order would deadlock.
 */
#include "pipeline/SpellCheck.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/spell/SpellChecker.h"
#include "platform/text/CharacterClass.h"
#include "platform/text/Characters.h"
#include "platform/text/Transform.h"

namespace quellmar {

namespace {

using platform::SpellChecker;

// A letter at least, and no lower-case character.
bool isTypedInCapitals(std::u16string_view word) {
  // Digits and marks don't count against capitals: "A4" passes, "123" fails for want of a letter.
  return text::anyCharacter(word, text::is::letter) && !text::anyCharacter(word, text::isLowercaseCharacter);
}

// The word lower-cased, then its first character upper-cased.
std::u16string capitalisedForm(std::u16string_view word) {
  return text::withFirstCharacterUppercased(text::lowercased(word));
}

// Whether `accepts` (checker, form, the checker's name for the language)
// takes the word in one of its forms: as typed (unless in capitals), in
// lower case and capitalised.
template <class Accepts>
bool acceptsAnyForm(std::u16string_view word, CorrectionLanguage language, Accepts accepts) {
  if (word.empty()) return false;
  const auto name = spellCheckerLanguage(language);
  if (!name) return false;
  std::vector<std::u16string> forms;
  if (!isTypedInCapitals(word)) forms.emplace_back(word);
  // Skips a form already listed, so the checker isn't asked twice: "haus" gives "haus" and "Haus",
  // "Haus" gives "Haus" and "haus", and "HAUS" gives only "haus" and "Haus".
  for (std::u16string form : {text::lowercased(word), capitalisedForm(word)})
    if (std::ranges::find(forms, form) == forms.end()) forms.push_back(std::move(form));
  std::scoped_lock lock(spellCheckerLock());
  SpellChecker& checker = SpellChecker::shared();
  return std::ranges::any_of(forms, [&](const std::u16string& form) { return accepts(checker, form, *name); });
}

// The forms in which a learned word counts: as written, in lower case and
// capitalised.
std::array<std::u16string, 3> learnedForms(const std::u16string& trimmed) {
  // Forms may repeat here, as "teh" gives "teh", "teh" and "Teh".
  return {trimmed, text::lowercased(trimmed), capitalisedForm(trimmed)};
}

}  // namespace

std::mutex& spellCheckerLock() {
  // Left on the heap on purpose, so a thread still checking words while statics are destroyed at
  // exit finds a live mutex.
  static std::mutex* const lock = new std::mutex;
  return *lock;
}

std::optional<std::string> spellCheckerLanguage(CorrectionLanguage language) {
  const std::string_view code = nlLanguage(language);
  std::vector<std::string> available;
  {
    // The inner scope frees the lock once the list is fetched; the search below needs only the
    // local list.
    std::scoped_lock lock(spellCheckerLock());
    available = SpellChecker::shared().availableLanguages();
  }
  if (std::ranges::find(available, code) != available.end()) return std::string(code);
  // The size test keeps the index in range, and the "_" keeps a two-letter code from matching a
  // longer code that merely begins with it.
  for (const std::string& name : available)
    if (name.size() > code.size() && name.starts_with(code) && name[code.size()] == '_') return name;
  return std::nullopt;
}

bool isKnownWord(std::u16string_view word, CorrectionLanguage language) {
  return acceptsAnyForm(word, language, [](SpellChecker& checker, const std::u16string& form, const std::string& name) {
    // checkSpelling reports a misspelling, so a form is accepted when it finds none from offset 0
    // on.
    return !checker.checkSpelling(form, 0, name);
  });
}

bool isListedWord(std::u16string_view word, CorrectionLanguage language) {
  return acceptsAnyForm(word, language, [](SpellChecker& checker, const std::u16string& form, const std::string& name) {
    return checker.isListedWord(form, name);
  });
}

bool isKnownAsWritten(std::u16string_view word, CorrectionLanguage language) {
  if (word.empty()) return false;
  const auto name = spellCheckerLanguage(language);
  if (!name) return false;
  std::scoped_lock lock(spellCheckerLock());
  return SpellChecker::shared().isWord(word, *name);
}

std::vector<std::u16string> spellingSuggestions(std::u16string_view word, CorrectionLanguage language) {
  const auto name = spellCheckerLanguage(language);
  if (!name) return {};
  std::scoped_lock lock(spellCheckerLock());
  return SpellChecker::shared().suggestions(word, *name);
}

platform::NearWords commonWordSuggestions(std::u16string_view word, CorrectionLanguage language) {
  const auto name = spellCheckerLanguage(language);
  if (!name) return {};
  std::scoped_lock lock(spellCheckerLock());
  return SpellChecker::shared().commonWordSuggestions(word, *name);
}

double wordFrequency(std::u16string_view word, CorrectionLanguage language) {
  if (word.empty()) return 0;
  const auto name = spellCheckerLanguage(language);
  if (!name) return 0;
  std::vector<std::u16string> forms{std::u16string(word)};
  // Capitals may start a sentence or shout; a capital left out is no form
  // of the word ("not" is no German "Not").
  if (text::anyCharacter(word, text::isUppercaseCharacter)) {
    forms.push_back(text::lowercased(word));
    forms.push_back(capitalisedForm(word));
  }
  std::scoped_lock lock(spellCheckerLock());
  SpellChecker& checker = SpellChecker::shared();
  double highest = 0;
  // Takes the highest count, not the sum: forms at 3 and 120 per million give 120. That is why a
  // form listed twice, as "Not" is, does no harm.
  for (const std::u16string& form : forms) highest = std::max(highest, checker.frequency(form, *name));
  return highest;
}

void unloadDictionary(CorrectionLanguage language) {
  const auto name = spellCheckerLanguage(language);
  if (!name) return;
  std::scoped_lock lock(spellCheckerLock());
  SpellChecker::shared().unload(*name);
}

bool hasLearnedWord(std::u16string_view word) {
  const std::u16string trimmed = trimmingNonAlphanumerics(word);
  if (trimmed.empty()) return false;
  const auto forms = learnedForms(trimmed);
  std::scoped_lock lock(spellCheckerLock());
  SpellChecker& checker = SpellChecker::shared();
  return std::ranges::any_of(forms, [&](const std::u16string& form) { return checker.hasLearnedWord(form); });
}

std::optional<double> knownWordFraction(std::u16string_view text, CorrectionLanguage language) {
  // Without this test a language not offered would yield 0, as if every word were unknown, since
  // isKnownWord answers false for it. No lock is held over the loop because isKnownWord locks for
  // itself.
  if (!spellCheckerLanguage(language)) return std::nullopt;
  std::size_t kept = 0;
  std::size_t known = 0;
  for (std::u16string_view piece : text::splitAtWhitespace(text)) {
    if (!text::anyCharacter(piece, text::is::letter)) continue;
    ++kept;
    if (isKnownWord(piece, language)) ++known;
  }
  // Also keeps the division from a zero divisor. In "Das ist 5 xqz" the "5" is skipped, so with
  // two of the other three pieces known the result is 2/3.
  if (kept == 0) return std::nullopt;
  return static_cast<double>(known) / static_cast<double>(kept);
}

bool setLearned(bool learned, std::u16string_view word) {
  const std::u16string trimmed = trimmingNonAlphanumerics(word);
  if (trimmed.empty()) return true;
  std::scoped_lock lock(spellCheckerLock());
  SpellChecker& checker = SpellChecker::shared();
  // Only the trimmed spelling is taught, not its other forms.
  if (learned) return checker.learnWord(trimmed);
  // hasLearnedWord accepts any of the forms, so forgetting takes back each
  // one that is learned: otherwise "Teh" would stay accepted through "teh".
  bool lasting = true;
  // A failed form doesn't end the loop: the rest are still taken back, and the result stays false.
  // The lock is held throughout, so no other operation here sees the word half forgotten.
  for (const std::u16string& form : learnedForms(trimmed))
    if (checker.hasLearnedWord(form) && !checker.unlearnWord(form)) lasting = false;
  return lasting;
}

std::u16string trimmingNonAlphanumerics(std::u16string_view string) {
  // Works by whole grapheme, so a letter with combining marks is kept or dropped as one.
  const std::vector<text::Range> characters = text::graphemeRanges(string);
  auto first = std::ranges::find_if(characters, [&](text::Range c) { return text::is::letterOrNumber(text::slice(string, c)); });
  if (first == characters.end()) return {};
  auto last = std::find_if(characters.rbegin(), characters.rend(),
                           [&](text::Range c) { return text::is::letterOrNumber(text::slice(string, c)); });
  // The search from the back can't fail once the first one succeeded. Marks between the two ends
  // stay: in "(don't)" the first letter starts at 1 and the last ends at 6, so five units from 1
  // give "don't".
  return std::u16string(string.substr(first->start, last->end - first->start));
}

}  // namespace quellmar
