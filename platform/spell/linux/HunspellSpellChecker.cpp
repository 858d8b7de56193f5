#include "platform/spell/linux/HunspellSpellChecker.h"

#include <hunspell/hunspell.hxx>

#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <fstream>

#include "platform/locale/PreferredLanguages.h"
#include "platform/spell/HunspellFlagAliases.h"
#include "platform/spell/ListedWords.h"
#include "platform/spell/WordAnswers.h"
#include "platform/spell/WordFrequencyList.h"
#include "platform/spell/linux/AspellSuggester.h"
#include "platform/text/Charset.h"
#include "platform/text/Characters.h"
#include "platform/text/Transform.h"
#include "platform/text/Words.h"
#include "platform/util/FileContents.h"

namespace quellmar::platform {

namespace {

// One Hunspell dictionary: the first file name whose .aff and .dic both exist.
using Source = std::array<std::string_view, 2>;

struct Offered {
  std::string_view name;
  Source source;
  // An Aspell dictionary of another variant whose words are known too (a
  // second Hunspell dictionary would take twice the memory); none when empty.
  std::string_view variant;
  // The Aspell dictionary of its suggestions; for "en" and "pt" the default
  // of the variants a preferred locale may choose.
  std::string_view suggestions;
  // The word counts of that default (a chosen variant has its own).
  std::string_view frequencies;
  // The size of Aspell's word list where there are several: French's
  // common words ("40") suggest as well as its default list ("60"), in
  // half the memory.
  std::string_view suggestionSize = {};
};

constexpr std::array<Offered, 10> offered{{
    {"en", {"en_US", ""}, "en_GB", "en_US", "en_US"},
    {"en_US", {"en_US", ""}, "", "en_US", "en_US"},
    {"de_DE", {"de_DE", ""}, "", "de_DE", "de_DE"},
    {"fr", {"fr", "fr_FR"}, "", "fr", "fr_FR", "40"},
    {"es_ES", {"es_ES", "es"}, "", "es", "es_ES"},
    {"it_IT", {"it_IT", "it"}, "", "it", "it_IT"},
    {"nl", {"nl", "nl_NL"}, "", "nl", "nl_NL"},
    {"pt", {"pt_PT", ""}, "pt_BR", "pt_PT", "pt_PT"},
    {"pt_BR", {"pt_BR", ""}, "", "pt_BR", "pt_BR"},
    {"pt_PT", {"pt_PT", ""}, "", "pt_PT", "pt_PT"},
}};

// The Aspell variants a preferred locale's region may choose.
constexpr std::array<std::string_view, 5> regionalVariants{"en_GB", "en_CA", "en_AU", "pt_BR", "pt_PT"};

// Words of more than this many letters are looked up two slips away in the
// word counts; of the words found, the commonest few are candidates.
constexpr std::size_t shortWordLetters = 4;
constexpr std::size_t commonWordsAsked = 24;

// How many answers a dictionary keeps: the words of a few corrections,
// each asked in several forms and by several steps; a few hundred kB.
constexpr std::size_t spellingsKept = 2048;
constexpr std::size_t suggestionsKept = 64;

// The largest installed dictionary file is a few MB.
constexpr std::size_t largestDictionary = 64 << 20;

bool isFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// "en_GB" for the code "en" when the first preferred English locale is
// British, and so on; else `fallback`.
std::string suggestionVariant(std::string_view name, std::string_view fallback,
                              const std::vector<std::string>& preferredLocales) {
  if (name.size() != 2) return std::string(fallback);
  for (const std::string& locale : preferredLocales) {
    if (languageCode(locale) != name) continue;
    const std::string region = locale.size() >= 5 ? locale.substr(3, 2) : "";
    const std::string variant = std::string(name) + "_" + region;
    if (std::ranges::find(regionalVariants, variant) != regionalVariants.end()) return variant;
    break;
  }
  return std::string(fallback);
}

// Whether the text is one word of Latin letters alone, as a word is asked
// in its forms: a word break iterator would find it whole, a word of
// letters (the letters of Latin-1 and Latin Extended-A break no word).
bool isOneWordOfLatinLetters(std::u16string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0x17F && c != 0xD7 && c != 0xF7);
  });
}

bool written(const std::filesystem::path& path, std::string_view contents) {
  std::ofstream file(path, std::ios::binary);
  file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  file.close();
  return !file.fail();
}

// The dictionary, its flag sets written once each as aliases (a few MB less
// for a large dictionary) where that can be done, else as installed. The
// rewritten files live in a folder of their own only while Hunspell reads them.
std::unique_ptr<Hunspell> loadedHunspell(const std::filesystem::path& aff, const std::filesystem::path& dic) {
  auto asInstalled = [&] { return std::make_unique<Hunspell>(aff.c_str(), dic.c_str()); };
  const auto affContents = readFileContents(aff, largestDictionary);
  const auto dicContents = readFileContents(dic, largestDictionary);
  if (!affContents || !dicContents) return asInstalled();
  const auto aliased = withFlagAliases(*affContents, *dicContents);
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  std::string folder = (temporary / "quellmar-dictionary-XXXXXX").string();
  if (!aliased || error || !mkdtemp(folder.data())) return asInstalled();
  const std::filesystem::path affCopy = std::filesystem::path(folder) / "dictionary.aff";
  const std::filesystem::path dicCopy = std::filesystem::path(folder) / "dictionary.dic";
  auto hunspell = written(affCopy, aliased->aff) && written(dicCopy, aliased->dic)
                      ? std::make_unique<Hunspell>(affCopy.c_str(), dicCopy.c_str())
                      : asInstalled();
  std::filesystem::remove_all(folder, error);
  return hunspell;
}

}  // namespace

struct HunspellSpellChecker::Dictionary {
  std::string name;
  std::filesystem::path aff, dic;
  bool present = false;
  bool loadAttempted = false;
  std::unique_ptr<Hunspell> hunspell;
  std::string encoding;
  std::string variantLanguage;
  std::unique_ptr<AspellSuggester> variant;
  std::string suggestionLanguage;
  std::string suggestionSize;
  bool suggesterOpened = false;
  std::unique_ptr<AspellSuggester> suggester;
  std::string frequencyList;
  bool frequenciesRead = false;
  std::optional<WordFrequencyList> frequencies;
  bool listedRead = false;
  std::optional<ListedWords> listed;
  // What the loaded dictionary said of a form (learned words aside), and
  // what it suggested for a word.
  WordAnswers<bool> spellings{spellingsKept};
  WordAnswers<std::vector<std::u16string>> suggestions{suggestionsKept};
  WordAnswers<NearWords> commonNear{suggestionsKept};
};

HunspellSpellChecker::HunspellSpellChecker(std::filesystem::path dictionaryFolder,
                                           std::filesystem::path learnedWordsFile,
                                           std::vector<std::string> preferredLocales,
                                           std::filesystem::path frequencyFolder)
    : folder_(std::move(dictionaryFolder)),
      frequencyFolder_(std::move(frequencyFolder)),
      preferredLocales_(std::move(preferredLocales)),
      learned_(std::move(learnedWordsFile)) {}

HunspellSpellChecker::~HunspellSpellChecker() = default;

// Called with mutex_ held.
void HunspellSpellChecker::scanOnce() {
  if (scanned_) return;
  scanned_ = true;
  for (const Offered& language : offered) {
    auto dictionary = std::make_unique<Dictionary>();
    dictionary->name = language.name;
    dictionary->suggestionLanguage = suggestionVariant(language.name, language.suggestions, preferredLocales_);
    dictionary->variantLanguage = language.variant;
    dictionary->suggestionSize = language.suggestionSize;
    dictionary->frequencyList =
        dictionary->suggestionLanguage != language.suggestions ? dictionary->suggestionLanguage : language.frequencies;
    for (std::string_view file : language.source) {
      if (file.empty()) continue;
      const std::filesystem::path base = folder_ / file;
      dictionary->aff = std::filesystem::path(base).concat(".aff");
      dictionary->dic = std::filesystem::path(base).concat(".dic");
      if (isFile(dictionary->aff) && isFile(dictionary->dic)) {
        dictionary->present = true;
        break;
      }
    }
    dictionaries_.push_back(std::move(dictionary));
  }
}

std::vector<std::string> HunspellSpellChecker::availableLanguages() {
  std::scoped_lock lock(mutex_);
  scanOnce();
  std::vector<std::string> names;
  names.reserve(dictionaries_.size());
  for (const auto& dictionary : dictionaries_)
    if (dictionary->present) names.push_back(dictionary->name);
  return names;
}

// Called with mutex_ held.
HunspellSpellChecker::Dictionary* HunspellSpellChecker::offeredDictionary(std::string_view language) {
  scanOnce();
  for (const auto& dictionary : dictionaries_)
    if (dictionary->name == language && dictionary->present) return dictionary.get();
  return nullptr;
}

// Called with mutex_ held.
HunspellSpellChecker::Dictionary* HunspellSpellChecker::loadedDictionary(std::string_view language) {
  Dictionary* dictionary = offeredDictionary(language);
  if (dictionary && !dictionary->loadAttempted) {
    dictionary->loadAttempted = true;
    // Files removed since the scan take the language off the list.
    if (!isFile(dictionary->aff) || !isFile(dictionary->dic)) {
      dictionary->present = false;
      return nullptr;
    }
    dictionary->hunspell = loadedHunspell(dictionary->aff, dictionary->dic);
    // The files read and written on the way are freed: give their pages back.
    malloc_trim(0);
    const char* encoding = dictionary->hunspell->get_dic_encoding();
    dictionary->encoding = encoding ? encoding : "ISO8859-1";
    if (!dictionary->variantLanguage.empty()) dictionary->variant = AspellSuggester::open(dictionary->variantLanguage);
  }
  return dictionary;
}

std::optional<text::Range> HunspellSpellChecker::checkSpelling(std::u16string_view text, std::size_t start,
                                                               std::string_view language) {
  std::scoped_lock lock(mutex_);
  Dictionary* dictionary = loadedDictionary(language);
  if (start == 0 && isOneWordOfLatinLetters(text)) {
    if (dictionary && isAccepted(*dictionary, text)) return std::nullopt;
    return text::Range{0, text.size()};
  }
  for (const text::Word& word : text::words(text)) {
    if (word.range.start < start || word.kind != text::WordKind::letters) continue;
    if (!dictionary || !isAccepted(*dictionary, text::slice(text, word.range))) return word.range;
  }
  return std::nullopt;
}

bool HunspellSpellChecker::isListedWord(std::u16string_view word, std::string_view language) {
  std::scoped_lock lock(mutex_);
  Dictionary* dictionary = offeredDictionary(language);
  if (!dictionary) return false;
  if (!dictionary->listedRead) {
    dictionary->listedRead = true;
    dictionary->listed = ListedWords::read(frequencyFolder_ / (dictionary->frequencyList + ".lm"));
    // The file read on the way is freed: give its pages back.
    malloc_trim(0);
  }
  return dictionary->listed && dictionary->listed->contains(word);
}

bool HunspellSpellChecker::isWord(std::u16string_view word, std::string_view language) {
  std::scoped_lock lock(mutex_);
  Dictionary* dictionary = loadedDictionary(language);
  if (!dictionary || !isAccepted(*dictionary, word)) return false;
  // Hunspell accepts any words joined by a hyphen ("rendez-vus"); Aspell,
  // where it is there, must know the compound too.
  if (word.find(u'-') == std::u16string_view::npos || isLearnedForm(word)) return true;
  AspellSuggester* suggester = openedSuggester(*dictionary);
  return !suggester || suggester->knows(word) || (dictionary->variant && dictionary->variant->knows(word));
}

std::vector<std::u16string> HunspellSpellChecker::suggestions(std::u16string_view word, std::string_view language) {
  std::scoped_lock lock(mutex_);
  Dictionary* dictionary = loadedDictionary(language);
  if (!dictionary) return {};
  return dictionary->suggestions.answer(word, [&] { return suggested(*dictionary, word); });
}

NearWords HunspellSpellChecker::commonWordSuggestions(std::u16string_view word, std::string_view language) {
  std::scoped_lock lock(mutex_);
  Dictionary* dictionary = loadedDictionary(language);
  if (!dictionary) return {};
  return commonWordsNear(*dictionary, word);
}

// Called with mutex_ held.
std::vector<std::u16string> HunspellSpellChecker::suggested(Dictionary& dictionary, std::u16string_view word) {
  std::vector<std::u16string> found;
  if (AspellSuggester* suggester = openedSuggester(dictionary)) {
    found = suggester->suggestions(word);
  } else if (const auto bytes = text::encoded(word, dictionary.encoding)) {
    for (const std::string& suggestion : dictionary.hunspell->suggest(*bytes)) {
      if (auto decoded = text::decoded(suggestion, dictionary.encoding)) found.push_back(std::move(*decoded));
    }
  }
  for (std::u16string& near : commonWordsNear(dictionary, word).words)
    if (std::ranges::find(found, near) == found.end()) found.push_back(std::move(near));
  return found;
}

// Aspell's quick search looks one slip away; the commonest words two slips
// away come from the word counts, but for a short word, where two slips
// reach too many words. The caller judges them, as it does Aspell's.
// Called with mutex_ held.
NearWords HunspellSpellChecker::commonWordsNear(Dictionary& dictionary, std::u16string_view word) {
  const WordFrequencyList* frequencies = readFrequencies(dictionary);
  if (!frequencies || text::characters(word).size() <= shortWordLetters) return {};
  return dictionary.commonNear.answer(word, [&] { return frequencies->wordsNear(word, 2, commonWordsAsked); });
}

double HunspellSpellChecker::frequency(std::u16string_view word, std::string_view language) {
  std::scoped_lock lock(mutex_);
  Dictionary* dictionary = loadedDictionary(language);
  if (!dictionary) return 0;
  const WordFrequencyList* frequencies = readFrequencies(*dictionary);
  return frequencies ? frequencies->perMillion(word) : 0;
}

// Called with mutex_ held.
const WordFrequencyList* HunspellSpellChecker::readFrequencies(Dictionary& dictionary) {
  if (!dictionary.frequenciesRead) {
    dictionary.frequenciesRead = true;
    dictionary.frequencies = WordFrequencyList::read(frequencyFolder_ / (dictionary.frequencyList + ".lm"));
    // The file read on the way is freed: give its pages back.
    malloc_trim(0);
  }
  return dictionary.frequencies ? &*dictionary.frequencies : nullptr;
}

void HunspellSpellChecker::unload(std::string_view language) {
  std::scoped_lock lock(mutex_);
  for (const auto& dictionary : dictionaries_) {
    if (dictionary->name != language || !dictionary->loadAttempted) continue;
    dictionary->loadAttempted = false;
    dictionary->hunspell.reset();
    dictionary->variant.reset();
    dictionary->suggesterOpened = false;
    dictionary->suggester.reset();
    dictionary->frequenciesRead = false;
    dictionary->frequencies.reset();
    dictionary->spellings.clear();
    dictionary->suggestions.clear();
    dictionary->commonNear.clear();
    // A dictionary is hundreds of thousands of small blocks: give their pages back.
    malloc_trim(0);
  }
}

// Called with mutex_ held.
AspellSuggester* HunspellSpellChecker::openedSuggester(Dictionary& dictionary) {
  if (!dictionary.suggesterOpened) {
    dictionary.suggesterOpened = true;
    dictionary.suggester =
        AspellSuggester::open(dictionary.suggestionLanguage, AspellSearch::ultra, dictionary.suggestionSize);
  }
  return dictionary.suggester.get();
}

bool HunspellSpellChecker::isAccepted(Dictionary& dictionary, std::u16string_view word) {
  if (isLearnedForm(word)) return true;
  return dictionary.spellings.answer(word, [&] { return isSpelled(dictionary, word); });
}

bool HunspellSpellChecker::isSpelled(Dictionary& dictionary, std::u16string_view word) {
  auto spelled = [&](std::u16string_view form) {
    const auto bytes = text::encoded(form, dictionary.encoding);
    return (bytes && dictionary.hunspell->spell(*bytes)) || (dictionary.variant && dictionary.variant->knows(form));
  };
  if (spelled(word)) return true;
  // Some dictionaries know elisions only with the typewriter apostrophe ("l'idea").
  if (word.find(u'\u2019') == std::u16string_view::npos) return false;
  std::u16string typewriter(word);
  std::ranges::replace(typewriter, u'\u2019', u'\'');
  return spelled(typewriter);
}

bool HunspellSpellChecker::isLearnedForm(std::u16string_view word) {
  if (!learnedFormsBuilt_) rebuildLearnedForms();
  return learnedForms_.contains(std::u16string(word));
}

void HunspellSpellChecker::rebuildLearnedForms() {
  learnedFormsBuilt_ = true;
  learnedForms_.clear();
  for (const std::u16string& word : learned_.words()) {
    learnedForms_.insert(word);
    learnedForms_.insert(text::uppercased(word));
    if (text::lowercased(word) == word) learnedForms_.insert(text::withFirstCharacterUppercased(word));
  }
}

bool HunspellSpellChecker::hasLearnedWord(std::u16string_view word) {
  std::scoped_lock lock(mutex_);
  return learned_.contains(word);
}

bool HunspellSpellChecker::learnWord(std::u16string_view word) {
  std::scoped_lock lock(mutex_);
  return lasts(learned_.add(word));
}

bool HunspellSpellChecker::unlearnWord(std::u16string_view word) {
  std::scoped_lock lock(mutex_);
  return lasts(learned_.remove(word));
}

bool HunspellSpellChecker::lasts(LearnedWordChange change) {
  if (change == LearnedWordChange::saved || change == LearnedWordChange::unsaved) rebuildLearnedForms();
  return change == LearnedWordChange::saved || change == LearnedWordChange::unchanged;
}

}  // namespace quellmar::platform
