/*
 * Runs LearnedWordList against real files in a temporary folder and compares three things: the
 * result each change returns, the words held in memory and the bytes left on disk. A list reads
 * its file when constructed, and each successful add or remove is in the file by the time the call
 * returns. When the file could not be read or written, changes still hold in memory but come back
 * as unsaved. The failure tests also pin the exact log messages and their order.
 */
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
  // The folder in between does not exist yet, so the first save has to create it.
  const auto file = folder.path() / "quellmar" / "learned-words";
  LearnedWordList list(file);
  EXPECT_THAT(list.words(), IsEmpty());
  EXPECT_EQ(list.add(u"Quellmar"), LearnedWordChange::saved);
  EXPECT_EQ(list.add(u"gr\u00FC\u00DFe"), LearnedWordChange::saved);
  EXPECT_EQ(list.add(u"Quellmar"), LearnedWordChange::unchanged);
  // Words the file could not give back as they are.
  for (const std::u16string& refused : {std::u16string(), std::u16string(u"two\nlines"),
                                        std::u16string{u'w', char16_t(0xD800)}, std::u16string{char16_t(0xDC00)}})
    EXPECT_EQ(list.add(refused), LearnedWordChange::refused);
  // Words stay in the order they were added, one a line in UTF-8. The literal is split before the
  // "e" because a hex escape takes in every hex digit after it, so \x9Fe would be read as one
  // number.
  EXPECT_EQ(readFileContents(file), "Quellmar\ngr\xC3\xBC\xC3\x9F" "e\n");

  EXPECT_EQ(list.remove(u"Quellmar"), LearnedWordChange::saved);
  EXPECT_EQ(list.remove(u"Quellmar"), LearnedWordChange::unchanged);
  EXPECT_EQ(readFileContents(file), "gr\xC3\xBC\xC3\x9F" "e\n");
  EXPECT_TRUE(list.contains(u"gr\u00FC\u00DFe"));
  EXPECT_FALSE(list.contains(u"Gr\u00FC\u00DFe"));
}

TEST(LearnedWordList, ReadsOneWordALine) {
  TemporaryFolder folder;
  const auto file = folder.path() / "learned-words";
  // Five lines give three words: the carriage return is dropped, the blank line skipped, the inner
  // space kept, the second "alpha" ignored, and "delta" counts without a line end.
  ASSERT_TRUE(writeFileAtomically(file, "alpha\r\n\nbeta gamma\nalpha\ndelta"));
  LearnedWordList list(file);
  EXPECT_THAT(list.words(), ElementsAre(u"alpha", u"beta gamma", u"delta"));
}

TEST(LearnedWordList, UnreadableFileIsEmptyAndNeverOverwritten) {
  // Has to exist before the lists do, as the read failure is logged during construction.
  LogCapture log;
  TemporaryFolder folder;
  // A folder in the file's place cannot be read; neither can text that is not UTF-8.
  const auto occupied = folder.path() / "occupied";
  std::filesystem::create_directories(occupied / "keep");
  const auto foreign = folder.path() / "foreign";
  // In UTF-8 the byte E9 opens a three-byte sequence, and a line feed cannot continue one.
  ASSERT_TRUE(writeFileAtomically(foreign, "caf\xE9\n"));

  for (const auto& file : {occupied, foreign}) {
    LearnedWordList list(file);
    EXPECT_THAT(list.words(), IsEmpty());
    EXPECT_EQ(list.add(u"word"), LearnedWordChange::unsaved);  // kept for this run
    EXPECT_TRUE(list.contains(u"word"));
  }
  EXPECT_TRUE(std::filesystem::is_directory(occupied / "keep"));
  EXPECT_EQ(readFileContents(foreign), "caf\xE9\n");
  EXPECT_THAT(log.messages(),
              ElementsAre("Could not read the learned words in " + occupied.string() + ": not a regular file",
                          "Did not save the learned words in " + occupied.string() + ": the file could not be read",
                          "Could not read the learned words in " + foreign.string() + ": not UTF-8 text",
                          "Did not save the learned words in " + foreign.string() + ": the file could not be read"));
}

TEST(LearnedWordList, ALinkIsWrittenThroughToTheFileItNames) {
  TemporaryFolder folder;
  const auto dotfiles = folder.path() / "dotfiles";
  ASSERT_TRUE(writeFileAtomically(dotfiles / "words", "alpha\n"));
  const auto link = folder.path() / "data" / "learned-words";
  std::filesystem::create_directories(link.parent_path());
  // A relative target is resolved from the link's own folder, data, and not from the working
  // directory.
  std::filesystem::create_symlink("../dotfiles/words", link);

  LearnedWordList list(link);
  EXPECT_EQ(list.add(u"beta"), LearnedWordChange::saved);
  // Renaming a finished temporary file onto the link's own path would leave a regular file here
  // and the words in dotfiles unchanged.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(readFileContents(dotfiles / "words"), "alpha\nbeta\n");
  EXPECT_EQ(LearnedWordList(link).words(), (std::vector<std::u16string>{u"alpha", u"beta"}));
  // Nothing but the file itself in either folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dotfiles), {}), 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(link.parent_path()), {}), 1);
}

TEST(LearnedWordList, ChangesThatCannotBeSavedAreReported) {
  LogCapture log;
  TemporaryFolder folder;
  // A link to a file that is away: it is not replaced by a list of one word.
  const auto dangling = folder.path() / "dangling";
  std::filesystem::create_symlink(folder.path() / "unmounted" / "words", dangling);
  // A name the folder can hold but its temporary file cannot: the save fails
  // whoever runs the test (a read-only folder does not stop root).
  const auto unwritable = folder.path() / std::string(250, 'w');

  for (const auto& file : {dangling, unwritable}) {
    LearnedWordList list(file);
    EXPECT_EQ(list.add(u"word"), LearnedWordChange::unsaved) << file;
    EXPECT_TRUE(list.contains(u"word"));
    // A word already held is not reported as unchanged while it is missing from the file.
    EXPECT_EQ(list.add(u"word"), LearnedWordChange::unsaved) << "learned again, still only until quit";
    EXPECT_EQ(list.remove(u"word"), LearnedWordChange::unsaved) << file;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dangling));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "unmounted"));
  EXPECT_FALSE(std::filesystem::exists(unwritable));
  const std::string unreadDangling = "Did not save the learned words in " + dangling.string() + ": the file could not be read";
  const std::string unsaved = "Could not save the learned words in " + unwritable.string() + ": File name too long";
  // Each file sees three unsaved changes but logs two of them: the repeated add is silent. The
  // overlong name has no read message, since a file that is simply absent counts as an empty list,
  // unlike a link whose target is absent.
  EXPECT_THAT(log.messages(),
              ElementsAre("Could not read the learned words in " + dangling.string() + ": No such file or directory",
                          unreadDangling, unreadDangling, unsaved, unsaved));
}

TEST(LearnedWordList, LivesUnderTheUsersDataFolder) {
  // Set before the call, which takes the folder from this variable.
  ScopedEnvironment data("XDG_DATA_HOME", "/data/home");
  EXPECT_EQ(defaultLearnedWordsFile(), "/data/home/quellmar/learned-words");
}

}  // namespace
}  // namespace quellmar::platform
