/*
 * Answers spell-checking questions from tables filled beforehand and keeps a log of the calls that
 * pass through record. A query first calls record, which logs it and runs the callback, and only
 * then takes the mutex to read the tables. That order lets the callback change the tables and have
 * the same query see the change. The tables, the log and the callback share the one mutex.
 */
#include "platform/spell/fake/FakeSpellChecker.h"

#include "platform/text/Words.h"

namespace quellmar::platform {

FakeSpellChecker::FakeSpellChecker(std::vector<std::string> languages) : languages_(std::move(languages)) {}

void FakeSpellChecker::setLanguages(std::vector<std::string> languages) {
  std::scoped_lock lock(mutex_);
  languages_ = std::move(languages);
}

// Adds to the words already known for the language; a repeated word changes nothing. Words are
// matched exactly as given, letter case included.
void FakeSpellChecker::addKnownWords(const std::string& language, std::initializer_list<std::u16string_view> words) {
  std::scoped_lock lock(mutex_);
  for (std::u16string_view word : words) known_[language].emplace(word);
}

void FakeSpellChecker::addLearnedWords(std::initializer_list<std::u16string_view> words) {
  std::scoped_lock lock(mutex_);
  for (std::u16string_view word : words) learned_.emplace(word);
}

void FakeSpellChecker::addListedWords(const std::string& language, std::initializer_list<std::u16string_view> words) {
  std::scoped_lock lock(mutex_);
  for (std::u16string_view word : words) listed_[language].emplace(word);
}

// A second call for the same language and word replaces the earlier suggestions.
void FakeSpellChecker::setSuggestions(const std::string& language, std::u16string_view word,
                                      std::vector<std::u16string> suggestions) {
  std::scoped_lock lock(mutex_);
  suggestions_[{language, std::u16string(word)}] = std::move(suggestions);
}

void FakeSpellChecker::setFrequency(const std::string& language, std::u16string_view word, double perMillion) {
  std::scoped_lock lock(mutex_);
  frequencies_[{language, std::u16string(word)}] = perMillion;
}

// Gives a copy taken under the lock, so later calls do not alter what the caller holds.
std::vector<FakeSpellChecker::Call> FakeSpellChecker::calls() const {
  std::scoped_lock lock(mutex_);
  return calls_;
}

std::vector<std::u16string> FakeSpellChecker::checkedStrings() const {
  std::scoped_lock lock(mutex_);
  std::vector<std::u16string> out;
  for (const Call& call : calls_)
    if (call.operation == Operation::checkSpelling) out.push_back(call.text);
  return out;
}

void FakeSpellChecker::clearCalls() {
  std::scoped_lock lock(mutex_);
  calls_.clear();
}

// An empty function turns the callback off.
void FakeSpellChecker::setOnCall(std::function<void()> onCall) {
  std::scoped_lock lock(mutex_);
  onCall_ = std::move(onCall);
}

// Must be called without the mutex held, since it locks the mutex itself and std::mutex cannot be
// locked twice by one thread. The callback is copied under the lock but run after its release, so
// it may call back into this object, even to replace itself. By then the call is already in the
// log.
void FakeSpellChecker::record(Operation operation, std::u16string_view text, std::string_view language) {
  std::function<void()> onCall;
  {
    std::scoped_lock lock(mutex_);
    calls_.push_back({operation, std::u16string(text), std::string(language)});
    onCall = onCall_;
  }
  if (onCall) onCall();
}

std::vector<std::string> FakeSpellChecker::availableLanguages() {
  record(Operation::availableLanguages, {});
  std::scoped_lock lock(mutex_);
  return languages_;
}

// Gives the first unknown word's range within the whole text, not counted from `start`. A word
// that begins before `start` is passed over even if it reaches beyond it: in "teh cat" with
// `start` 1, "teh" is skipped and "cat" is looked at. A language with no known words still accepts
// the learned ones.
std::optional<text::Range> FakeSpellChecker::checkSpelling(std::u16string_view text, std::size_t start,
                                                           std::string_view language) {
  record(Operation::checkSpelling, text, language);
  std::scoped_lock lock(mutex_);
  const auto known = known_.find(language);
  for (const text::Word& word : text::words(text)) {
    if (word.range.start < start || word.kind != text::WordKind::letters) continue;
    const std::u16string_view spelled = text::slice(text, word.range);
    const bool isKnown = (known != known_.end() && known->second.contains(spelled)) || learned_.contains(spelled);
    if (!isKnown) return word.range;
  }
  return std::nullopt;
}

bool FakeSpellChecker::isWord(std::u16string_view word, std::string_view language) {
  record(Operation::isWord, word, language);
  std::scoped_lock lock(mutex_);
  const auto known = known_.find(language);
  return (known != known_.end() && known->second.contains(word)) || learned_.contains(word);
}

// Learned words do not count here, unlike in isWord.
bool FakeSpellChecker::isListedWord(std::u16string_view word, std::string_view language) {
  record(Operation::isListedWord, word, language);
  std::scoped_lock lock(mutex_);
  const auto listed = listed_.find(language);
  return listed != listed_.end() && listed->second.contains(word);
}

std::vector<std::u16string> FakeSpellChecker::suggestions(std::u16string_view word, std::string_view language) {
  record(Operation::suggestions, word, language);
  std::scoped_lock lock(mutex_);
  // Language and word must both match exactly; a pair never set gives an empty list.
  const auto found = suggestions_.find({std::string(language), std::u16string(word)});
  return found != suggestions_.end() ? found->second : std::vector<std::u16string>{};
}

// Not logged, and the callback does not run.
NearWords FakeSpellChecker::commonWordSuggestions(std::u16string_view, std::string_view) { return {}; }

double FakeSpellChecker::frequency(std::u16string_view word, std::string_view language) {
  record(Operation::frequency, word, language);
  std::scoped_lock lock(mutex_);
  const auto found = frequencies_.find({std::string(language), std::u16string(word)});
  return found != frequencies_.end() ? found->second : 0;
}

// Logged with an empty text and the language.
void FakeSpellChecker::unload(std::string_view language) { record(Operation::unload, {}, language); }

bool FakeSpellChecker::hasLearnedWord(std::u16string_view word) {
  record(Operation::hasLearnedWord, word);
  std::scoped_lock lock(mutex_);
  return learned_.contains(word);
}

// True also for a word learned before, which the set keeps once.
bool FakeSpellChecker::learnWord(std::u16string_view word) {
  record(Operation::learnWord, word);
  std::scoped_lock lock(mutex_);
  learned_.emplace(word);
  return true;
}

// True even when the word was not learned. Erasing by iterator avoids building a string for the
// key.
bool FakeSpellChecker::unlearnWord(std::u16string_view word) {
  record(Operation::unlearnWord, word);
  std::scoped_lock lock(mutex_);
  if (auto found = learned_.find(word); found != learned_.end()) learned_.erase(found);
  return true;
}

}  // namespace quellmar::platform
