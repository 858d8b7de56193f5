#include "platform/spell/LearnedWordList.h"

#include "platform/log/Logger.h"
#include "platform/text/Characters.h"
#include "platform/text/Utf.h"
#include "platform/util/FileContents.h"
#include "platform/util/Lines.h"
#include "platform/util/UserFolders.h"

namespace quellmar::platform {

LearnedWordList::LearnedWordList(std::filesystem::path file) : file_(std::move(file)) {}

const std::vector<std::u16string>& LearnedWordList::words() {
  loadOnce();
  return words_;
}

bool LearnedWordList::contains(std::u16string_view word) {
  loadOnce();
  return index_.contains(std::u16string(word));
}

bool LearnedWordList::add(std::u16string_view word) {
  loadOnce();
  if (word.empty() || text::anyCharacter(word, text::is::lineBreak)) return false;
  if (!index_.emplace(word).second) return false;
  words_.emplace_back(word);
  save();
  return true;
}

bool LearnedWordList::remove(std::u16string_view word) {
  loadOnce();
  if (index_.erase(std::u16string(word)) == 0) return false;
  std::erase(words_, word);
  save();
  return true;
}

void LearnedWordList::loadOnce() {
  if (loaded_) return;
  loaded_ = true;
  auto contents = readFileContents(file_);
  if (!contents) {
    if (contents.error() == std::errc::no_such_file_or_directory) return;
    readFailed_ = true;
    Logger::app().error("Could not read the learned words in {}: {}", file_.string(), contents.error().message());
    return;
  }
  std::vector<std::u16string> words;
  for (std::string_view line : lines(*contents)) {
    if (line.empty()) continue;
    std::u16string word = text::fromUtf8(line);
    if (text::toUtf8(word) != line) {
      readFailed_ = true;
      Logger::app().error("Could not read the learned words in {}: not UTF-8 text", file_.string());
      return;
    }
    words.push_back(std::move(word));
  }
  for (std::u16string& word : words)
    if (index_.insert(word).second) words_.push_back(std::move(word));
}

void LearnedWordList::save() const {
  if (readFailed_) {
    Logger::app().error("Did not save the learned words in {}: the file could not be read", file_.string());
    return;
  }
  std::string contents;
  for (const std::u16string& word : words_) {
    contents += text::toUtf8(word);
    contents += '\n';
  }
  if (auto saved = writeFileAtomically(file_, contents); !saved)
    Logger::app().error("Could not save the learned words in {}: {}", file_.string(), saved.error().message());
}

std::filesystem::path defaultLearnedWordsFile() { return userDataFolder() / "quellmar" / "learned-words"; }

}  // namespace quellmar::platform
