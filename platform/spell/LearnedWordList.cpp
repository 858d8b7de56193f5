/*
 * Keeps the learned words in memory and writes the whole list to its file after each change.
 * words_ keeps the order and index_ answers lookups; both hold the same words, so a change must
 * touch both. The calls that use the list go through loadOnce first, and a real change ends in
 * save. Between calls, readFailed_ bars writing after a bad read, and inFile_ lets a call that
 * changes nothing report whether the file agrees.
 */
#include "platform/spell/LearnedWordList.h"

#include "platform/log/Logger.h"
#include "platform/text/Characters.h"
#include "platform/text/Utf.h"
#include "platform/util/FileContents.h"
#include "platform/util/Lines.h"
#include "platform/util/UserFolders.h"

namespace quellmar::platform {

namespace {

// Far above what anyone learns; a larger file is not a list of words.
constexpr std::size_t largestLearnedWordsFile = 16 << 20;

// symlink_status looks at the link itself, so a link to nothing is still recognised; a path that
// cannot be examined counts as no link.
bool isLink(const std::filesystem::path& path) {
  std::error_code missing;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(path, missing));
}

}  // namespace

LearnedWordList::LearnedWordList(std::filesystem::path file) : file_(std::move(file)) {}

const std::vector<std::u16string>& LearnedWordList::words() {
  loadOnce();
  return words_;
}

bool LearnedWordList::contains(std::u16string_view word) {
  loadOnce();
  return index_.contains(std::u16string(word));
}

LearnedWordChange LearnedWordList::add(std::u16string_view word) {
  loadOnce();
  // A line break would turn one word into two on the next load, and ill-formed UTF-16 could not
  // come back from UTF-8 unchanged.
  if (word.empty() || text::anyCharacter(word, text::is::lineBreak) || !text::isWellFormed(word))
    return LearnedWordChange::refused;
  // A word known already may exist only in memory, after a save that failed; it is then reported
  // as unsaved and no new write is tried.
  if (!index_.emplace(word).second) return inFile_ ? LearnedWordChange::unchanged : LearnedWordChange::unsaved;
  words_.emplace_back(word);
  return save();
}

LearnedWordChange LearnedWordList::remove(std::u16string_view word) {
  loadOnce();
  if (index_.erase(std::u16string(word)) == 0)
    return inFile_ ? LearnedWordChange::unchanged : LearnedWordChange::unsaved;
  std::erase(words_, word);
  return save();
}

void LearnedWordList::loadOnce() {
  if (loaded_) return;
  // Set before reading, so a failed read is not repeated by later calls.
  loaded_ = true;
  auto contents = readFileContents(file_, largestLearnedWordsFile);
  if (!contents) {
    // A link to nothing may name a file elsewhere that is only away for now.
    if (contents.error() == std::errc::no_such_file_or_directory && !isLink(file_)) return;
    readFailed_ = true;
    Logger::app().error("Could not read the learned words in {}: {}", file_.string(), contents.error().message());
    return;
  }
  // Collected apart, so that a bad line halfway leaves words_ and index_ empty, not half filled.
  std::vector<std::u16string> words;
  for (std::string_view line : lines(*contents)) {
    if (line.empty()) continue;
    std::u16string word = text::fromUtf8(line);
    // A line that changes in the round trip is not valid UTF-8, and saving it would alter the
    // user's file.
    if (text::toUtf8(word) != line) {
      readFailed_ = true;
      Logger::app().error("Could not read the learned words in {}: not UTF-8 text", file_.string());
      return;
    }
    words.push_back(std::move(word));
  }
  // A repeated line keeps its first place only.
  for (std::u16string& word : words)
    if (index_.insert(word).second) words_.push_back(std::move(word));
}

LearnedWordChange LearnedWordList::save() {
  // Cleared first so that every early return leaves it false; only a completed write sets it
  // again.
  inFile_ = false;
  if (readFailed_) {
    Logger::app().error("Did not save the learned words in {}: the file could not be read", file_.string());
    return LearnedWordChange::unsaved;
  }
  std::string contents;
  for (const std::u16string& word : words_) {
    contents += text::toUtf8(word);
    contents += '\n';
  }
  // The file a link names is replaced, never the link.
  std::error_code error;
  std::filesystem::path target = file_;
  // canonical needs an existing target; if that has gone since loading, `error` is set and the
  // write is skipped.
  if (isLink(file_)) target = std::filesystem::canonical(file_, error);
  if (!error)
    if (auto saved = writeFileAtomically(target, contents); !saved) error = saved.error();
  if (error) {
    Logger::app().error("Could not save the learned words in {}: {}", file_.string(), error.message());
    return LearnedWordChange::unsaved;
  }
  inFile_ = true;
  return LearnedWordChange::saved;
}

std::filesystem::path defaultLearnedWordsFile() { return userDataFolder() / "quellmar" / "learned-words"; }

}  // namespace quellmar::platform
