#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spell/NearWords.h"
#include "platform/text/Range.h"

namespace quellmar::platform {

// The system spell checker: dictionaries by language name and the user's
// learned words, which every language accepts. Callers serialise their
// calls themselves (the pipeline's spell-checker lock); implementations are
// safe to call from any thread all the same.
class SpellChecker {
 public:
  SpellChecker() = default;
  virtual ~SpellChecker() = default;
  SpellChecker(const SpellChecker&) = delete;
  SpellChecker& operator=(const SpellChecker&) = delete;

  // The names of the languages on offer ("en_US", "de_DE", "fr", ...), in
  // the checker's order.
  virtual std::vector<std::string> availableLanguages() = 0;

  // The range of the first misspelled word of `text` that starts at or after
  // `start`, in `language`, without wrapping round; none when every word is
  // known. In a language not on offer no word is known.
  virtual std::optional<text::Range> checkSpelling(std::u16string_view text, std::size_t start,
                                                   std::string_view language) = 0;

  // Whether `word`, taken whole with its hyphens and apostrophes
  // ("rendez-vous"), is a word of `language` or a learned word.
  virtual bool isWord(std::u16string_view word, std::string_view language) = 0;

  // Whether `word`, as written, is in a word list of `language` that is
  // lighter than the dictionary isWord asks, which it does not load: enough
  // to tell a word of a language the user does not correct in, for a
  // fraction of the memory. It may differ from isWord on rare words, and
  // knows no learned words.
  virtual bool isListedWord(std::u16string_view word, std::string_view language) = 0;

  // The checker's corrections for `word` in `language`, best first; none in
  // a language not on offer.
  virtual std::vector<std::u16string> suggestions(std::u16string_view word, std::string_view language) = 0;

  // Those of suggestions()'s corrections that come from the language's word
  // counts, commonest first, found without the slower search of the whole
  // dictionary, and how common the commonest word near enough that they
  // leave out is; none where it has none.
  virtual NearWords commonWordSuggestions(std::u16string_view word, std::string_view language) = 0;

  // How common `word`, written exactly as it is, is in everyday text of
  // `language`: its occurrences per million words; 0 for a rare word, one
  // the checker has no count of, or a language without counts.
  virtual double frequency(std::u16string_view word, std::string_view language) = 0;

  // Lets the dictionary of `language` go and frees its memory; its next use
  // loads it again; isListedWord's list stays. Nothing for a language not
  // loaded or not on offer.
  virtual void unload(std::string_view language) = 0;

  // Whether `word` is, exactly, one of the user's learned words.
  virtual bool hasLearnedWord(std::u16string_view word) = 0;
  // Whether the word is learned (or forgotten) beyond this run: false when
  // it could not be saved (the change then holds until quit) or is no word
  // that can be kept.
  virtual bool learnWord(std::u16string_view word) = 0;
  virtual bool unlearnWord(std::u16string_view word) = 0;

  // The process's checker: the one a SharedSpellCheckerOverride installed,
  // else the one installSharedSpellChecker() names. Ends the process when
  // there is none.
  static SpellChecker& shared();
};

// Makes what `checker` returns (the same checker on every call, never
// destroyed) the shared one for the rest of the process; the composition
// root installs the system's this way, before any other thread runs.
void installSharedSpellChecker(SpellChecker& (*checker)());

// Makes `checker` the shared one while it lives, then restores the one
// before (tests put a fake or the system's in place this way). Overrides
// nest; make and end them while no other thread uses the shared checker.
class SharedSpellCheckerOverride {
 public:
  explicit SharedSpellCheckerOverride(SpellChecker& checker);
  ~SharedSpellCheckerOverride();
  SharedSpellCheckerOverride(const SharedSpellCheckerOverride&) = delete;
  SharedSpellCheckerOverride& operator=(const SharedSpellCheckerOverride&) = delete;

 private:
  SpellChecker* previous_;
};

}  // namespace quellmar::platform
