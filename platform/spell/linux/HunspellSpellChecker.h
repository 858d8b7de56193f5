#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/spell/LearnedWordList.h"
#include "platform/spell/WordFrequencyList.h"
#include "platform/spell/linux/AspellSuggester.h"
#include "platform/spell/SpellChecker.h"

namespace quellmar::platform {

inline const std::filesystem::path systemDictionaryFolder = "/usr/share/hunspell";
// Word counts per language (<locale>.lm), from the word prediction of an
// on-screen keyboard.
inline const std::filesystem::path systemFrequencyFolder = "/usr/share/onboard/models";

// The spell checker on Hunspell dictionaries (<name>.aff and <name>.dic in
// one folder), with GNU Aspell's suggestions. It offers, in this order, en
// (en_US, and the words of Aspell's en_GB), en_US, de_DE, fr, es_ES, it_IT,
// nl, pt (pt_PT, and the words of Aspell's pt_BR), pt_BR and pt_PT, each
// whose files are there; a dictionary loads on its first check and stays until unloaded. Suggestions come from
// the Aspell dictionary of the language's variant: for en and pt the
// variant of the first preferred locale of that language (en_GB, en_CA,
// en_AU; pt_BR), else en_US and pt_PT, so that one variant's spelling is
// never suggested for the other's (for French from its list of common
// words); without that Aspell dictionary, from Hunspell; then, for a word
// of five letters or more, the commonest words of the word counts two slips
// away (which the caller, as with Aspell's, judges by isWord). Word frequencies come from the count list of the suggestions'
// variant in `frequencyFolder`, read on the first question, once. A
// dictionary keeps its answers about the last few thousand words it was
// asked (WordAnswers) until it is unloaded. Learned
// words are accepted in every language as Hunspell accepts a word added to its dictionary: as written, in capitals, and with
// a capital first letter when written in lower case.
class HunspellSpellChecker final : public SpellChecker {
 public:
  // `preferredLocales`, most preferred first ("pt_BR.UTF-8"), choose the
  // suggestions' variants.
  HunspellSpellChecker(std::filesystem::path dictionaryFolder, std::filesystem::path learnedWordsFile,
                       std::vector<std::string> preferredLocales = {},
                       std::filesystem::path frequencyFolder = systemFrequencyFolder);
  ~HunspellSpellChecker() override;

  std::vector<std::string> availableLanguages() override;
  std::optional<text::Range> checkSpelling(std::u16string_view text, std::size_t start,
                                           std::string_view language) override;
  bool isWord(std::u16string_view word, std::string_view language) override;
  // The words of the language's word counts (those of its suggestions'
  // variant), kept apart from the counts, as ListedWords; false without them.
  bool isListedWord(std::u16string_view word, std::string_view language) override;
  std::vector<std::u16string> suggestions(std::u16string_view word, std::string_view language) override;
  NearWords commonWordSuggestions(std::u16string_view word, std::string_view language) override;
  double frequency(std::u16string_view word, std::string_view language) override;
  void unload(std::string_view language) override;
  bool hasLearnedWord(std::u16string_view word) override;
  bool learnWord(std::u16string_view word) override;
  bool unlearnWord(std::u16string_view word) override;

 private:
  struct Dictionary;

  void scanOnce();
  Dictionary* offeredDictionary(std::string_view language);
  Dictionary* loadedDictionary(std::string_view language);
  bool isAccepted(Dictionary& dictionary, std::u16string_view word);
  bool isSpelled(Dictionary& dictionary, std::u16string_view word);
  std::vector<std::u16string> suggested(Dictionary& dictionary, std::u16string_view word);
  NearWords commonWordsNear(Dictionary& dictionary, std::u16string_view word);
  AspellSuggester* openedSuggester(Dictionary& dictionary);
  const WordFrequencyList* readFrequencies(Dictionary& dictionary);
  bool isLearnedForm(std::u16string_view word);
  void rebuildLearnedForms();
  // Takes in a change of the learned words; whether it lasts beyond this run.
  bool lasts(LearnedWordChange change);

  std::mutex mutex_;
  std::filesystem::path folder_;
  std::filesystem::path frequencyFolder_;
  std::vector<std::string> preferredLocales_;
  std::vector<std::unique_ptr<Dictionary>> dictionaries_;
  bool scanned_ = false;
  LearnedWordList learned_;
  bool learnedFormsBuilt_ = false;
  std::unordered_set<std::u16string> learnedForms_;
};

}  // namespace quellmar::platform
