/*
 * Runs the Hunspell spell checker on the installed dictionaries, on folders with files left out
 * and on a small Latin-1 dictionary. The checker walks a UTF-16 text from an offset and returns
 * the range of the next misspelled word, end exclusive; other calls suggest, count and learn
 * words. The fixture gives each of its tests a file of learned words of its own, so none leaks
 * into the next. Tests that depend on locales, word counts or files coming and going build their
 * own checker.
 */
#include "platform/spell/linux/HunspellSpellChecker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <malloc.h>

#include <thread>

#include "platform/text/Utf.h"
#include "platform/util/FileContents.h"
#include "support/TemporaryFolder.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace quellmar::platform {
namespace {

using testing::ElementsAre;

// The bytes the process holds from the allocator. AddressSanitizer's
// allocator keeps its own count, of which mallinfo2 knows nothing.
std::size_t allocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  // Counts the blocks in use, so freed memory lowers it even if the allocator keeps the pages.
  return mallinfo2().uordblks;
#endif
}

// The misspelled words of `text`, in order, as the checker walks through it.
std::vector<std::string> misspellings(SpellChecker& checker, std::u16string_view text, std::string_view language) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Each search starts where the last word ended: "Teh meeting is tomorow" gives {0, 3}, then from
  // 3 on {15, 22}, then nothing. The loop ends because each range ends beyond the offset it was
  // searched from.
  while (auto range = checker.checkSpelling(text, start, language)) {
    out.push_back(text::toUtf8(text::slice(text, *range)));
    start = range->end;
  }
  return out;
}

class HunspellOnSystemDictionaries : public testing::Test {
 protected:
  // Declared before checker, which takes the path of its learned words from it.
  TemporaryFolder folder;
  HunspellSpellChecker checker{systemDictionaryFolder, folder.path() / "learned-words"};
};

TEST_F(HunspellOnSystemDictionaries, OffersTheInstalledLanguagesInOrder) {
  // Not alphabetical, and ElementsAre checks the order as well. "en" and "pt" stand beside their
  // variants as languages of their own.
  EXPECT_THAT(checker.availableLanguages(),
              ElementsAre("en", "en_US", "de_DE", "fr", "es_ES", "it_IT", "nl", "pt", "pt_BR", "pt_PT"));
}

TEST_F(HunspellOnSystemDictionaries, FindsTheMisspelledWordsOfEachLanguage) {
  struct Case {
    std::string language;
    std::u16string text;
    std::vector<std::string> misspelled;
  };
  // The texts carry correct words that are easy to report by mistake: capitals, numbers, accents,
  // both kinds of apostrophe, the leading one of 's morgens and the hyphen of avisa-me. The last
  // text has no misspelling at all.
  const Case cases[] = {
      {"en_US", u"Teh meeting is tomorow, isn't it? HELLO there, 42 times.", {"Teh", "tomorow"}},
      {"de_DE", u"Der Termn ist morgen, gr\u00FC\u00DFe aus der Stra\u00DFe.", {"Termn"}},
      {"fr", u"J\u2019ai comprs le rendez-vous d\u2019aujourd\u2019hui.", {"comprs"}},
      {"es_ES", u"La reunon es ma\u00F1ana, \u00BFde verdad?", {"reunon"}},
      {"it_IT", u"La riunone \u00E8 domani, l\u2019idea \u00E8 buona.", {"riunone"}},
      {"nl", u"De vergaderng is morgen, 's morgens.", {"vergaderng"}},
      {"pt_BR", u"A reunio \u00E9 amanh\u00E3, at\u00E9 logo.", {"reunio"}},
      {"pt_PT", u"A reuni\u00E3o \u00E9 amanh\u00E3, se puderes avisa-me.", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(misspellings(checker, c.text, c.language), c.misspelled) << c.language;
}

TEST_F(HunspellOnSystemDictionaries, SuggestsCorrectionsBestFirst) {
  EXPECT_EQ(checker.suggestions(u"tomorow", "en_US").at(0), u"tomorrow");
  EXPECT_THAT(checker.suggestions(u"Termn", "de_DE"), testing::Contains(u"Termin"));
  EXPECT_THAT(checker.suggestions(u"tomorow", "xx_XX"), testing::IsEmpty());
}

// The suggestions from the word counts alone are among the whole search's;
// a short word gets none.
TEST_F(HunspellOnSystemDictionaries, SuggestsTheCommonWordsOfItsCorrectionsAlone) {
  struct Case {
    std::u16string word;
    std::string language;
    std::u16string expected;  // among them
  };
  // The last two need more than one change: depues lacks an accent and an s, reunoin has two
  // letters swapped and lacks its accent.
  const Case cases[] = {
      {u"neccesary", "en_US", u"necessary"},  {u"Besprechnug", "de_DE", u"Besprechung"},
      {u"depues", "es_ES", u"despu\u00E9s"}, {u"reunoin", "fr", u"r\u00E9union"},
  };
  for (const Case& c : cases) {
    const NearWords common = checker.commonWordSuggestions(c.word, c.language);
    EXPECT_THAT(common.words, testing::Contains(c.expected)) << text::toUtf8(c.word);
    EXPECT_THAT(checker.suggestions(c.word, c.language), testing::IsSupersetOf(common.words)) << text::toUtf8(c.word);
  }
  EXPECT_THAT(checker.commonWordSuggestions(u"wil", "en_US").words, testing::IsEmpty());
  EXPECT_THAT(checker.commonWordSuggestions(u"neccesary", "xx_XX").words, testing::IsEmpty());
}

// A word alone, as the corrector asks its forms, is judged as it is in a
// sentence, accents and letters beyond ASCII included.
TEST_F(HunspellOnSystemDictionaries, JudgesAWordAloneAsInASentence) {
  struct Case {
    std::u16string word;
    const char* language;
  };
  const Case cases[] = {
      {u"house", "en_US"},  {u"hous", "en_US"},      {u"Colour", "en"},        {u"Stra\u00DFe", "de_DE"},
      {u"Strasse", "de_DE"}, {u"\u0153uvre", "fr"},  {u"oeuvre", "fr"},        {u"\u00C9T\u00C9", "fr"},
      {u"cora\u00E7\u00E3o", "pt_PT"}, {u"caf\u00E9s", "es_ES"}, {u"per\u00F2", "it_IT"}, {u"ge\u00EFnd", "nl"},
  };
  for (const Case& c : cases) {
    const auto alone = checker.checkSpelling(c.word, 0, c.language);
    // The dash and the space move the word by 2, so only whether it is reported is compared; the
    // exact range is checked for the word alone.
    const auto inSentence = checker.checkSpelling(u"\u2014 " + c.word + u" \u2014", 0, c.language);
    EXPECT_EQ(alone.has_value(), inSentence.has_value()) << text::toUtf8(c.word) << " in " << c.language;
    if (alone) {
      EXPECT_EQ(*alone, (text::Range{0, c.word.size()})) << text::toUtf8(c.word);
    }
  }
}

TEST_F(HunspellOnSystemDictionaries, ReportsTheRangeFromTheStartOffset) {
  const std::u16string text = u"wrld and wrld";
  EXPECT_EQ(checker.checkSpelling(text, 0, "en_US"), (text::Range{0, 4}));
  // Offset 1 is inside the first wrld: the rest of that word is passed over and the next one, at
  // 9, is reported. From 10 no whole word is left.
  EXPECT_EQ(checker.checkSpelling(text, 1, "en_US"), (text::Range{9, 13}));
  EXPECT_EQ(checker.checkSpelling(text, 10, "en_US"), std::nullopt);
  EXPECT_EQ(checker.checkSpelling(u"", 0, "en_US"), std::nullopt);
  EXPECT_EQ(checker.checkSpelling(u"42, 7 ... !", 0, "en_US"), std::nullopt);
}

TEST_F(HunspellOnSystemDictionaries, LanguageNotOfferedKnowsNoWord) {
  // Every word counts as unknown, so the first is reported; the dots are no word. In the same way
  // en_XX does not fall back to en.
  EXPECT_EQ(checker.checkSpelling(u"... the house", 0, "xx_XX"), (text::Range{4, 7}));
  EXPECT_EQ(checker.checkSpelling(u"the house", 0, "en_XX"), (text::Range{0, 3}));
}

TEST_F(HunspellOnSystemDictionaries, AWordEitherVariantKnowsIsKnownInTheLanguage) {
  // "en" takes both British and American spellings, while en_US knows only its own.
  EXPECT_THAT(misspellings(checker, u"colour color neighbour", "en"), testing::IsEmpty());
  EXPECT_THAT(misspellings(checker, u"colour color neighbour", "en_US"), ElementsAre("colour", "neighbour"));
  EXPECT_THAT(misspellings(checker, u"connosco conosco facto fato", "pt"), testing::IsEmpty());
}

TEST_F(HunspellOnSystemDictionaries, TakesAWordWholeWithItsHyphensAndApostrophes) {
  struct Case {
    const char* language;
    std::u16string word;
    bool known;
  };
  const Case cases[] = {
      {"fr", u"rendez-vous", true},  {"fr", u"rendez-vus", false}, {"fr", u"week-end", true},
      {"fr", u"aujourd'hui", true},  {"en", u"don't", true},       {"en", u"colour", true},
      {"en_US", u"colour", false},   {"pt", u"conosco", true},     {"xx", u"house", false},
  };
  // isWord() looks up the whole string, hyphen included. checkSpelling() below goes by the parts,
  // and rendez and vus are both French words.
  for (const Case& c : cases) EXPECT_EQ(checker.isWord(c.word, c.language), c.known) << text::toUtf8(c.word);
  // Checked by its words, a compound of two known words passes.
  EXPECT_EQ(checker.checkSpelling(u"rendez-vus", 0, "fr"), std::nullopt);
}

TEST(HunspellSpellChecker, SuggestsInTheVariantOfThePreferredLocale) {
  TemporaryFolder data;
  struct Case {
    const char* name;
    std::vector<std::string> locales;
    std::u16string english, portuguese;
  };
  // The first locale of the same language picks the variant; with none, suggestions come in
  // American English and European Portuguese.
  const Case cases[] = {
      {"no locale of the language", {"de_DE.UTF-8"}, u"color", u"connosco"},
      {"British and Brazilian", {"en_GB.UTF-8", "pt_BR.UTF-8"}, u"colour", u"conosco"},
      {"the first of the language counts", {"pt_PT", "pt_BR"}, u"color", u"connosco"},
  };
  for (const Case& c : cases) {
    HunspellSpellChecker checker(systemDictionaryFolder, data.path() / "learned-words", c.locales);
    EXPECT_EQ(checker.suggestions(u"colur", "en").at(0), c.english) << c.name;
    EXPECT_THAT(checker.suggestions(u"conoosco", "pt"), testing::Contains(c.portuguese)) << c.name;
    // The other variant's spelling may not slip in beside the expected one.
    const std::u16string other = c.portuguese == u"conosco" ? u"connosco" : u"conosco";
    EXPECT_THAT(checker.suggestions(u"conoosco", "pt"), testing::Not(testing::Contains(other))) << c.name;
  }
}

TEST(HunspellSpellChecker, CountsWordsInTheListOfTheSuggestionsVariant) {
  TemporaryFolder data;
  const auto lists = data.path() / "counts";
  // A count stands before each word, and frequency() gives it per million of the list's total:
  // colour is 1 of 4 here, 250,000, and 3 of 4 in the British list, 750,000. Farbe is all of its
  // list, 1,000,000.
  ASSERT_TRUE(writeFileAtomically(lists / "en_US.lm", "\\1-grams:\n3 color\n1 colour\n"));
  ASSERT_TRUE(writeFileAtomically(lists / "en_GB.lm", "\\1-grams:\n1 color\n3 colour\n"));
  ASSERT_TRUE(writeFileAtomically(lists / "de_DE.lm", "\\1-grams:\n1 Farbe\n"));
  struct Case {
    const char* name;
    std::vector<std::string> locales;
    double colour;
  };
  const Case cases[] = {
      {"no English locale", {"de_DE.UTF-8"}, 250000},
      {"British", {"en_GB.UTF-8"}, 750000},
  };
  for (const Case& c : cases) {
    HunspellSpellChecker checker(systemDictionaryFolder, data.path() / "learned-words", c.locales, lists);
    EXPECT_DOUBLE_EQ(checker.frequency(u"colour", "en"), c.colour) << c.name;
    // Naming the variant leaves the locales out of it.
    EXPECT_DOUBLE_EQ(checker.frequency(u"colour", "en_US"), 250000) << c.name;
    EXPECT_DOUBLE_EQ(checker.frequency(u"Farbe", "de_DE"), 1e6) << c.name;
    EXPECT_EQ(checker.frequency(u"couleur", "fr"), 0) << "no list of the language";
    EXPECT_EQ(checker.frequency(u"colour", "xx"), 0) << "no such language";
  }
}

TEST_F(HunspellOnSystemDictionaries, LearnedWordsCountInEveryLanguageAndPersist) {
  EXPECT_FALSE(checker.hasLearnedWord(u"quellmar"));
  // Asked before it is learned: the dictionary's answer does not hide it after.
  EXPECT_THAT(misspellings(checker, u"quellmar Quellmar", "en_US"), ElementsAre("quellmar", "Quellmar"));
  checker.learnWord(u"quellmar");
  checker.learnWord(u"iPhonix");
  EXPECT_TRUE(checker.hasLearnedWord(u"quellmar"));
  EXPECT_FALSE(checker.hasLearnedWord(u"Quellmar"));  // exactly as learned
  for (std::string language : {"en_US", "de_DE", "pt_PT"}) {
    // A learned word also passes with a capital first letter or in capitals throughout, as
    // quellmar does. The other changes of case here are reported: qUELLMAR with its small q, and
    // Iphonix, which loses the capital P.
    EXPECT_THAT(misspellings(checker, u"quellmar Quellmar QUELLMAR qUELLMAR iPhonix IPHONIX Iphonix", language),
                ElementsAre("qUELLMAR", "Iphonix"))
        << language;
  }
  // One word a line in the order learned, and on disk while the checker still lives.
  EXPECT_EQ(readFileContents(folder.path() / "learned-words"), "quellmar\niPhonix\n");

  HunspellSpellChecker later(systemDictionaryFolder, folder.path() / "learned-words");
  EXPECT_TRUE(later.hasLearnedWord(u"iPhonix"));
  EXPECT_EQ(later.checkSpelling(u"Quellmar", 0, "fr"), std::nullopt);

  // Forgetting a word that the dictionary knows anyway leaves it known.
  later.learnWord(u"house");
  later.unlearnWord(u"house");
  EXPECT_THAT(misspellings(later, u"house quellmar", "en_US"), testing::IsEmpty());
  later.unlearnWord(u"quellmar");
  EXPECT_THAT(misspellings(later, u"house quellmar iPhonix", "en_US"), ElementsAre("quellmar"));
  EXPECT_EQ(readFileContents(folder.path() / "learned-words"), "iPhonix\n");
}

TEST_F(HunspellOnSystemDictionaries, BadInputNeitherCrashesNorHangs) {
  // Each half of a surrogate pair stands alone here, at 5 and at 10. They separate words and still
  // count as positions, so wrld is {6, 10}.
  const std::u16string surrogates{u'h', u'o', u'u', u's', u'e', char16_t(0xD800), u'w', u'r', u'l', u'd', char16_t(0xDC00)};
  EXPECT_EQ(checker.checkSpelling(surrogates, 0, "en_US"), (text::Range{6, 10}));
  // The null character separates house from the, and both are known; run together they would be
  // reported.
  const std::u16string nul{u'h', u'o', u'u', u's', u'e', u'\0', u't', u'h', u'e'};
  EXPECT_EQ(checker.checkSpelling(nul, 0, "en_US"), std::nullopt);

  std::u16string longLine;
  // 10,000 times 10 characters put wrld at {100000, 100004}, so the position has to stay exact
  // over a long text.
  for (int i = 0; i < 10'000; ++i) longLine += u"Guten Tag ";
  longLine += u"wrld";
  ASSERT_GE(longLine.size(), 90'000u);
  EXPECT_EQ(checker.checkSpelling(longLine, 0, "de_DE"), (text::Range{longLine.size() - 4, longLine.size()}));
  EXPECT_EQ(checker.checkSpelling(std::u16string(100'000, u'a'), 0, "en_US"), (text::Range{0, 100'000}));
}

TEST_F(HunspellOnSystemDictionaries, LoadsEachDictionaryOnceAcrossThreads) {
  // Sized beforehand, so that each thread writes only its own element and no lock is needed.
  std::vector<std::optional<text::Range>> results(8);
  {
    // A jthread joins when it is destroyed, so the inner scope makes the results complete before
    // they are read.
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < results.size(); ++i)
      threads.emplace_back([&, i] { results[i] = checker.checkSpelling(u"Guten Tag, Welt und Freunde wrld", 0, "de_DE"); });
  }
  for (const auto& result : results) EXPECT_EQ(result, (text::Range{28, 32}));
}

TEST(HunspellSpellChecker, MissingDictionaryFilesTakeTheLanguageOffTheList) {
  TemporaryFolder dictionaries;
  TemporaryFolder data;
  // English gets both files, German only its .aff, which is not enough to be offered.
  std::filesystem::create_symlink(systemDictionaryFolder / "en_US.aff", dictionaries.path() / "en_US.aff");
  std::filesystem::create_symlink(systemDictionaryFolder / "en_US.dic", dictionaries.path() / "en_US.dic");
  std::filesystem::create_symlink(systemDictionaryFolder / "de_DE.aff", dictionaries.path() / "de_DE.aff");
  // Dutch under its country name only, found all the same.
  std::filesystem::create_symlink(systemDictionaryFolder / "nl.aff", dictionaries.path() / "nl_NL.aff");
  std::filesystem::create_symlink(systemDictionaryFolder / "nl.dic", dictionaries.path() / "nl_NL.dic");
  HunspellSpellChecker checker(dictionaries.path(), data.path() / "learned-words");
  EXPECT_THAT(checker.availableLanguages(), ElementsAre("en", "en_US", "nl"));
  EXPECT_EQ(checker.checkSpelling(u"Guten Tag", 0, "de_DE"), (text::Range{0, 5}));

  // Removed after the scan, before the first check.
  std::filesystem::remove(dictionaries.path() / "en_US.dic");
  // Offered but no longer loadable, en_US treats each word as unknown, and the failed load takes
  // it off the list.
  EXPECT_EQ(checker.checkSpelling(u"the house", 0, "en_US"), (text::Range{0, 3}));
  EXPECT_THAT(checker.availableLanguages(), ElementsAre("en", "nl")) << "en had only en_US to check with, not yet loaded";
  EXPECT_EQ(checker.checkSpelling(u"de vergadering", 0, "nl"), std::nullopt);

  HunspellSpellChecker nothing(dictionaries.path() / "missing", data.path() / "learned-words");
  EXPECT_THAT(nothing.availableLanguages(), testing::IsEmpty());
}

// A dictionary whose files are taken away tells whether it was loaded: a
// load after that finds nothing and knows no word.
TEST(HunspellSpellChecker, ListsWordsWithoutLoadingAndLetsADictionaryGoUntilItsNextUse) {
  TemporaryFolder dictionaries;
  TemporaryFolder data;
  for (const char* file : {"en_US.aff", "en_US.dic"})
    std::filesystem::copy_file(systemDictionaryFolder / file, dictionaries.path() / file);
  const auto counts = data.path() / "counts";
  ASSERT_TRUE(writeFileAtomically(counts / "en_US.lm", "\\1-grams:\n3 colour\n1 rebase\n"));
  // Only the .dic goes; that alone makes a load fail, as the test above shows.
  const auto removeDictionary = [&] { std::filesystem::remove(dictionaries.path() / "en_US.dic"); };
  const auto restoreDictionary = [&] {
    std::filesystem::copy_file(systemDictionaryFolder / "en_US.dic", dictionaries.path() / "en_US.dic");
  };
  HunspellSpellChecker checker(dictionaries.path(), data.path() / "learned-words", {}, counts);
  // Asked while both files are there, so the language is on offer before they begin to go and come
  // back.
  ASSERT_THAT(checker.availableLanguages(), ElementsAre("en", "en_US"));

  removeDictionary();
  // A load tried here would fail without the .dic and take en_US off the list, which isWord()
  // below would show.
  EXPECT_TRUE(checker.isListedWord(u"rebase", "en_US")) << "in the counts, though no dictionary word";
  EXPECT_FALSE(checker.isListedWord(u"house", "en_US")) << "a dictionary word the counts do not hold";
  EXPECT_FALSE(checker.isListedWord(u"colour", "de_DE")) << "a language not on offer";
  restoreDictionary();
  EXPECT_TRUE(checker.isWord(u"house", "en_US")) << "listing loaded nothing, so the first use loads it now";

  removeDictionary();
  // The file is gone, so the answer can only come from memory.
  EXPECT_TRUE(checker.isWord(u"house", "en_US")) << "loaded once, kept";
  checker.unload("en_US");
  EXPECT_TRUE(checker.isListedWord(u"colour", "en_US")) << "the list stays";
  // Back before isWord(), which has to read the files again after unload().
  restoreDictionary();
  EXPECT_TRUE(checker.isWord(u"house", "en_US")) << "loaded again on its next use";
  // 3 of the list's 4 counts, as before: unload() keeps the word counts.
  EXPECT_EQ(checker.frequency(u"colour", "en_US"), 750000);
  // Neither call may disturb en_US, which the measurement below needs still in memory; xx is no
  // language on offer.
  checker.unload("en");
  checker.unload("xx");

  // What the dictionary took is given back.
  const std::size_t loaded = allocatedBytes();
  checker.unload("en_US");
  const std::size_t unloaded = allocatedBytes();
  // 2u << 20 is 2,097,152 bytes, or 2 MiB. The margin is added on the right, since subtracting
  // unsigned sizes could wrap.
  EXPECT_GT(loaded, unloaded + (2u << 20)) << "in use with the dictionary: " << loaded << ", after: " << unloaded;
}

TEST(HunspellSpellChecker, SpeaksTheDictionarysCharacterSet) {
  TemporaryFolder data;
  HunspellSpellChecker checker(std::filesystem::path(QUELLMAR_TEST_DATA) / "spell" / "latin1", data.path() / "words");
  ASSERT_THAT(checker.availableLanguages(), ElementsAre("fr"));
  EXPECT_EQ(checker.checkSpelling(u"caf\u00E9 na\u00EFve", 0, "fr"), std::nullopt);
  // A word that the dictionary's character set cannot hold counts as misspelled.
  EXPECT_EQ(checker.checkSpelling(u"caf\u00E9 c\u0153ur", 0, "fr"), (text::Range{5, 9}));  // no \u0153 in Latin-1
  EXPECT_THAT(checker.suggestions(u"cafe", "fr"), testing::Contains(u"caf\u00E9"));
  // Suggestions are Aspell's, which speaks Unicode whatever Hunspell's files do.
  EXPECT_THAT(checker.suggestions(u"c\u0153urr", "fr"), testing::Contains(u"coeur"));
  // Learned words are not bound to the dictionary's character set, so this one passes from now on.
  checker.learnWord(u"c\u0153ur");
  EXPECT_EQ(checker.checkSpelling(u"caf\u00E9 c\u0153ur", 0, "fr"), std::nullopt);
}

}  // namespace
}  // namespace quellmar::platform
