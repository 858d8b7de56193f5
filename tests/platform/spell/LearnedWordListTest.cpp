#include "platform/spell/LearnedWordList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/log/fake/LogCapture.h"
#include "platform/util/FileContents.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace quellmar::platform {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(LearnedWordList, MissingFileIsEmptyAndChangesAreSaved) {
  TemporaryFolder folder;
  const auto file = folder.path() / "quellmar" / "learned-words";
  LearnedWordList list(file);
  EXPECT_THAT(list.words(), IsEmpty());
  EXPECT_TRUE(list.add(u"Quellmar"));
  EXPECT_TRUE(list.add(u"gr\u00FC\u00DFe"));
  EXPECT_FALSE(list.add(u"Quellmar"));
  EXPECT_FALSE(list.add(u""));
  EXPECT_FALSE(list.add(u"two\nlines"));
  EXPECT_EQ(readFileContents(file), "Quellmar\ngr\xC3\xBC\xC3\x9F" "e\n");

  EXPECT_TRUE(list.remove(u"Quellmar"));
  EXPECT_FALSE(list.remove(u"Quellmar"));
  EXPECT_EQ(readFileContents(file), "gr\xC3\xBC\xC3\x9F" "e\n");
  EXPECT_TRUE(list.contains(u"gr\u00FC\u00DFe"));
  EXPECT_FALSE(list.contains(u"Gr\u00FC\u00DFe"));
}

TEST(LearnedWordList, ReadsOneWordALine) {
  TemporaryFolder folder;
  const auto file = folder.path() / "learned-words";
  ASSERT_TRUE(writeFileAtomically(file, "alpha\r\n\nbeta gamma\nalpha\ndelta"));
  LearnedWordList list(file);
  EXPECT_THAT(list.words(), ElementsAre(u"alpha", u"beta gamma", u"delta"));
}

TEST(LearnedWordList, UnreadableFileIsEmptyAndNeverOverwritten) {
  LogCapture log;
  TemporaryFolder folder;
  // A folder in the file's place cannot be read; neither can text that is not UTF-8.
  const auto occupied = folder.path() / "occupied";
  std::filesystem::create_directories(occupied / "keep");
  const auto foreign = folder.path() / "foreign";
  ASSERT_TRUE(writeFileAtomically(foreign, "caf\xE9\n"));

  for (const auto& file : {occupied, foreign}) {
    LearnedWordList list(file);
    EXPECT_THAT(list.words(), IsEmpty());
    EXPECT_TRUE(list.add(u"word"));  // kept for this run
    EXPECT_TRUE(list.contains(u"word"));
  }
  EXPECT_TRUE(std::filesystem::is_directory(occupied / "keep"));
  EXPECT_EQ(readFileContents(foreign), "caf\xE9\n");
  EXPECT_THAT(log.messages(),
              ElementsAre("Could not read the learned words in " + occupied.string() + ": Is a directory",
                          "Did not save the learned words in " + occupied.string() + ": the file could not be read",
                          "Could not read the learned words in " + foreign.string() + ": not UTF-8 text",
                          "Did not save the learned words in " + foreign.string() + ": the file could not be read"));
}

TEST(LearnedWordList, LivesUnderTheUsersDataFolder) {
  ScopedEnvironment data("XDG_DATA_HOME", "/data/home");
  EXPECT_EQ(defaultLearnedWordsFile(), "/data/home/quellmar/learned-words");
}

}  // namespace
}  // namespace quellmar::platform
