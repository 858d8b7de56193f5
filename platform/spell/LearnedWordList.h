#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quellmar::platform {

// What a change of the learned words came to.
enum class LearnedWordChange {
  unchanged,  // the word was there already, or (removing) was not, and the file says so
  refused,    // not a word that can be kept: empty, a line break, ill-formed UTF-16
  saved,      // changed and written to the file
  unsaved,    // so for this run only: the file could not be written, or read
};

// The user's learned words: one list for every language, kept in a UTF-8
// file of one word a line. The file is read on first use; every change
// rewrites it atomically, through a symbolic link into the file it names. A
// missing file is an empty list; a file that cannot be read (or is not
// UTF-8, or is a link to nothing) counts as empty too and is then never
// written, so that a failed read cannot wipe it. Not thread-safe: its owner
// serialises the calls.
class LearnedWordList {
 public:
  explicit LearnedWordList(std::filesystem::path file);

  // The words in the order learned.
  const std::vector<std::u16string>& words();
  bool contains(std::u16string_view word);

  LearnedWordChange add(std::u16string_view word);
  LearnedWordChange remove(std::u16string_view word);

  const std::filesystem::path& file() const { return file_; }

 private:
  void loadOnce();
  LearnedWordChange save();

  std::filesystem::path file_;
  bool loaded_ = false;
  bool readFailed_ = false;
  // Whether the file holds the list as it is here.
  bool inFile_ = true;
  std::vector<std::u16string> words_;
  std::unordered_set<std::u16string> index_;
};

// $XDG_DATA_HOME/quellmar/learned-words (~/.local/share by default).
std::filesystem::path defaultLearnedWordsFile();

}  // namespace quellmar::platform
