// The spelling pass on the installed dictionaries: the choice it makes among
// the commonest words alone, without the whole dictionary's search, is the
// one it makes with it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "InstalledDictionaries.h"
#include "pipeline/SpellingFixes.h"
#include "platform/text/Utf.h"

namespace quellmar {
namespace {

// The installed dictionaries with no common words to suggest from, so that
// every correction asks the whole dictionary's search.
class WithoutCommonWords final : public platform::SpellChecker {
 public:
  explicit WithoutCommonWords(platform::SpellChecker& checker) : checker_(checker) {}
  std::vector<std::string> availableLanguages() override { return checker_.availableLanguages(); }
  std::optional<text::Range> checkSpelling(std::u16string_view text, std::size_t start,
                                           std::string_view language) override {
    return checker_.checkSpelling(text, start, language);
  }
  bool isWord(std::u16string_view word, std::string_view language) override { return checker_.isWord(word, language); }
  bool isListedWord(std::u16string_view word, std::string_view language) override {
    return checker_.isListedWord(word, language);
  }
  std::vector<std::u16string> suggestions(std::u16string_view word, std::string_view language) override {
    return checker_.suggestions(word, language);
  }
  platform::NearWords commonWordSuggestions(std::u16string_view, std::string_view) override { return {}; }
  double frequency(std::u16string_view word, std::string_view language) override {
    return checker_.frequency(word, language);
  }
  void unload(std::string_view language) override { checker_.unload(language); }
  bool hasLearnedWord(std::u16string_view word) override { return checker_.hasLearnedWord(word); }
  bool learnWord(std::u16string_view word) override { return checker_.learnWord(word); }
  bool unlearnWord(std::u16string_view word) override { return checker_.unlearnWord(word); }

 private:
  platform::SpellChecker& checker_;
};

struct Sentence {
  CorrectionLanguage language;
  std::u16string text;
};

// Each language's common misspellings, as typed.
std::vector<Sentence> misspelledSentences() {
  std::vector<Sentence> sentences;
  const auto languages = allCases<CorrectionLanguage>();
  for (CorrectionLanguage language : languages) {
    std::ifstream file(std::string(QUELLMAR_TEST_DATA) + "/misspellings/" + std::string(rawValue(language)) + ".tsv");
    for (std::string line; std::getline(file, line);) {
      if (line.empty() || line.starts_with('#')) continue;
      sentences.push_back({language, text::fromUtf8(line.substr(0, line.find('\t')))});
    }
  }
  return sentences;
}

TEST(SpellingFixes, ChoosesAmongTheCommonestWordsAsWithTheWholeDictionarysSearch) {
  using L = CorrectionLanguage;
  test::InstalledDictionaries dictionaries;
  WithoutCommonWords wholeSearch(dictionaries.checker);
  // Where a word the common words leave out would change the choice: an
  // accent put on ("líber", "décale", "pâlît"), a German short form, a word
  // the text itself uses.
  std::vector<Sentence> sentences{
      {L::spanish, u"Oye, ¿estás liber esta tarde?"},
      {L::spanish, u"¿Puedes recoger a los niños del colegi?"},
      {L::french, u"Mon rendez-vous chez le dentiste est decale à mercredi."},
      {L::french, u"Fais un rebase sur main s'il te palît."},
      {L::french, u"L'imprimante du deuxième étagee est encore bloquée."},
      {L::german, u"Mein Handy ist wiede leer, schreib mir lieber."},
      {L::german, u"Den ganzen Plan findest du untre der Adresse."},
      {L::german, u"Ich bin so müde, ich konte eine Woche schlafen."},
      {L::german, u"Sag mir bescheid, wenn du gut zuhause angekommen bist."},
      {L::english, u"The studing group studied the studding."},
      {L::english, u"I recieved what she received."},
  };
  std::ranges::move(misspelledSentences(), std::back_inserter(sentences));
  const auto languages = allCases<CorrectionLanguage>();
  const LanguageSet every(languages.begin(), languages.end());
  for (const Sentence& sentence : sentences) {
    for (const LanguageSet& corrected : {every, LanguageSet{sentence.language}}) {
      const std::u16string quick = fixingSpelling(sentence.text, sentence.language, corrected, {});
      platform::SharedSpellCheckerOverride asking(wholeSearch);
      EXPECT_EQ(text::toUtf8(quick), text::toUtf8(fixingSpelling(sentence.text, sentence.language, corrected, {})))
          << text::toUtf8(sentence.text) << (corrected.size() == 1 ? " alone" : "");
    }
  }
}

}  // namespace
}  // namespace quellmar
