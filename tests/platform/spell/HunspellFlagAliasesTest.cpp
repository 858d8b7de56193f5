/*
 * Checks a rewriting of Hunspell's affix and word files that gives each distinct flag set a number
 * and puts the number where the set stood. Small hand-written files show the exact result; the
 * installed dictionaries then show that the rewriting changes no answer. For those, the original
 * and the rewritten pair are loaded side by side and asked the same words.
 */
#include "platform/spell/HunspellFlagAliases.h"

#include <gtest/gtest.h>

#include <hunspell/hunspell.hxx>

#include <fstream>

#include "platform/spell/linux/HunspellSpellChecker.h"
#include "platform/util/FileContents.h"
#include "support/TemporaryFolder.h"

namespace quellmar::platform {
namespace {

// Has a rule that carries flags of its own, s/Bb, and one with tabs and a trailing field but no
// flags, which has to come back unchanged.
constexpr std::string_view aff =
    "SET UTF-8\n"
    "FLAG long\n"
    "SFX Aa Y 2\n"
    "SFX Aa 0 s/Bb .\n"
    "SFX Aa\t0\ten\t.\tis:plural\n"
    "SFX Bb N 1\n"
    "SFX Bb 0 je .\n";

constexpr std::string_view dic =
    "5\n"
    "huis/AaBb\n"
    "boom/AaBb\tpo:noun\n"
    "a\\/b/Aa\n"
    "plain\n"
    "\tcomment line/AaBb\n";

TEST(HunspellFlagAliases, WritesEachFlagSetOnceAndRefersToItByNumber) {
  const auto aliased = withFlagAliases(aff, dic);
  ASSERT_TRUE(aliased);
  // Numbers follow first use, affix file before word file: Bb is 1, AaBb from huis is 2 and serves
  // boom as well, Aa is 3. The AF block stands before the first SFX line, and its head gives the
  // count.
  EXPECT_EQ(aliased->aff,
            "SET UTF-8\n"
            "FLAG long\n"
            "AF 3\n"
            "AF Bb\n"
            "AF AaBb\n"
            "AF Aa\n"
            "SFX Aa Y 2\n"
            "SFX Aa 0 s/1 .\n"
            "SFX Aa\t0\ten\t.\tis:plural\n"
            "SFX Bb N 1\n"
            "SFX Bb 0 je .\n");
  EXPECT_EQ(aliased->dic,
            "5\n"
            "huis/2\n"
            "boom/2\tpo:noun\n"   // the morphology stays
            "a\\/b/3\n"           // an escaped slash is part of the word
            "plain\n"
            "\tcomment line/AaBb\n");  // a comment is left as it is
}

TEST(HunspellFlagAliases, NothingToDoWithAliasesAlreadyOrWithoutAffixRules) {
  // There is no result then, rather than an unchanged copy.
  EXPECT_FALSE(withFlagAliases("AF 1\nAF Aa\nSFX Aa Y 1\nSFX Aa 0 s .\n", "1\nhuis/1\n"));
  EXPECT_FALSE(withFlagAliases("SET UTF-8\nTRY abc\n", "1\nhuis\n"));
}

// The fixtures' words, and every fifth word of the language's word counts.
std::vector<std::string> wordsToCheck(std::string_view counts) {
  std::vector<std::string> out;
  auto trimmed = [](std::string word) {
    // Stripped at both ends only, so the apostrophe in don't stays.
    const std::string_view punctuation = ".,;:!?()\"'";
    while (!word.empty() && punctuation.find(word.back()) != std::string_view::npos) word.pop_back();
    while (!word.empty() && punctuation.find(word.front()) != std::string_view::npos) word.erase(0, 1);
    return word;
  };
  // The texts of all these languages go to every dictionary, so words it does not know are
  // compared too.
  for (const char* name : {"english", "german", "french", "spanish", "italian", "dutch", "portuguese"}) {
    for (const char* kind : {"-correct.txt", "-typos.tsv"}) {
      std::ifstream file(std::string(QUELLMAR_TEST_DATA) + "/quality/" + name + kind);
      for (std::string word; file >> word;) out.push_back(trimmed(word));
    }
  }
  std::ifstream file(systemFrequencyFolder / (std::string(counts) + ".lm"));
  int line = 0;
  for (std::string count, word; file >> count >> word;)
    if (++line % 5 == 0) out.push_back(word);
  return out;
}

// The words every installed dictionary knows, or does not, must stay so.
TEST(HunspellFlagAliases, InstalledDictionariesKnowTheSameWords) {
  // The dictionary's file name and the name of its word counts, which differ for fr and nl.
  const std::pair<const char*, const char*> dictionaries[] = {
      {"en_US", "en_US"}, {"de_DE", "de_DE"}, {"fr", "fr_FR"}, {"es_ES", "es_ES"},
      {"it_IT", "it_IT"}, {"nl", "nl_NL"},    {"pt_PT", "pt_PT"}, {"pt_BR", "pt_BR"},
  };
  for (const auto& [name, counts] : dictionaries) {
    const auto base = systemDictionaryFolder / name;
    const auto affContents = readFileContents(base.string() + ".aff");
    const auto dicContents = readFileContents(base.string() + ".dic");
    ASSERT_TRUE(affContents && dicContents) << name;
    const auto aliased = withFlagAliases(*affContents, *dicContents);
    ASSERT_TRUE(aliased) << name;
    TemporaryFolder folder;
    ASSERT_TRUE(writeFileAtomically(folder.path() / "d.aff", aliased->aff));
    ASSERT_TRUE(writeFileAtomically(folder.path() / "d.dic", aliased->dic));
    Hunspell installed((base.string() + ".aff").c_str(), (base.string() + ".dic").c_str());
    Hunspell rewritten((folder.path() / "d.aff").c_str(), (folder.path() / "d.dic").c_str());
    // With different encodings the same bytes would be different words.
    ASSERT_STREQ(installed.get_dic_encoding(), rewritten.get_dic_encoding()) << name;
    int known = 0;
    int differ = 0;
    for (const std::string& word : wordsToCheck(counts)) {
      known += installed.spell(word);
      differ += installed.spell(word) != rewritten.spell(word);
    }
    // If a dictionary failed to load or the word list came out empty, nothing would differ either;
    // this rules that out.
    EXPECT_GT(known, 5000) << name;
    EXPECT_EQ(differ, 0) << name;
  }
}

}  // namespace
}  // namespace quellmar::platform
