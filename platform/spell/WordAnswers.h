#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quellmar::platform {

// A dictionary's answers about words, kept so that a word asked again (in
// each of its forms, by the language detection, the corrector and the
// guardrail) is not worked out again. At most `capacity` answers are kept:
// when that many are, they are all let go and the next are kept afresh.
// Not safe to share between threads without a lock.
template <class Answer>
class WordAnswers {
 public:
  explicit WordAnswers(std::size_t capacity) : capacity_(capacity) {}

  // The answer kept for `word`, else what `work` gives, kept.
  template <class Work>
  Answer answer(std::u16string_view word, Work work) {
    std::u16string key(word);
    if (const auto found = answers_.find(key); found != answers_.end()) return found->second;
    Answer worked = work();
    if (answers_.size() >= capacity_) answers_ = {};
    answers_.emplace(std::move(key), worked);
    return worked;
  }

  void clear() { answers_ = {}; }

 private:
  std::size_t capacity_;
  std::unordered_map<std::u16string, Answer> answers_;
};

}  // namespace quellmar::platform
