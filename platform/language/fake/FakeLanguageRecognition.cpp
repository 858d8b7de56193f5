/*
 * Plays back scripted answers and logs the questions put to each recogniser. The fake and its
 * recognisers share one mutex-guarded state: a recogniser opens a session there when made, and
 * processString copies the matching answer into it, so answers must be scripted before the text is
 * processed.
 */
#include "platform/language/fake/FakeLanguageRecognition.h"

#include <algorithm>

namespace quellmar::platform {

class FakeLanguageRecognition::Recognizer final : public LanguageRecognizer {
 public:
  explicit Recognizer(std::shared_ptr<State> state) : state_(std::move(state)) {
    std::scoped_lock lock(state_->mutex);
    // An index rather than a reference, since later recognisers grow the vector and may move its
    // elements.
    session_ = state_->sessions.size();
    state_->sessions.emplace_back();
  }

  void setLanguageConstraints(std::vector<std::string> languages) override {
    std::scoped_lock lock(state_->mutex);
    state_->sessions[session_].constraints = std::move(languages);
  }

  void processString(std::u16string_view text) override {
    std::scoped_lock lock(state_->mutex);
    state_->sessions[session_].processed.emplace_back(text);
    const auto found = state_->answers.find(std::u16string(text));
    answer_ = found != state_->answers.end() ? found->second : state_->fallback;
  }

  // Reads the recogniser's own copy, so no lock is taken; before processString it is empty.
  std::optional<std::string> dominantLanguage() const override { return answer_.dominant; }

  std::vector<LanguageHypothesis> languageHypotheses(std::size_t maximum) const override {
    {
      std::scoped_lock lock(state_->mutex);
      // Logs the number as asked, before it is cut to the hypotheses there are.
      state_->sessions[session_].hypothesisMaximums.push_back(maximum);
    }
    const auto& all = answer_.hypotheses;
    return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(maximum, all.size()))};
  }

 private:
  std::shared_ptr<State> state_;
  std::size_t session_ = 0;
  Answer answer_;
};

void FakeLanguageRecognition::answer(std::u16string text, Answer answer) {
  std::scoped_lock lock(state_->mutex);
  state_->answers[std::move(text)] = std::move(answer);
}

void FakeLanguageRecognition::answerOtherwise(Answer fallback) {
  std::scoped_lock lock(state_->mutex);
  state_->fallback = std::move(fallback);
}

LanguageRecognizerFactory FakeLanguageRecognition::factory() {
  // Capturing the shared pointer lets the factory and its recognisers outlive the fake.
  return [state = state_] { return std::make_unique<Recognizer>(state); };
}

std::vector<FakeLanguageRecognition::Session> FakeLanguageRecognition::sessions() const {
  std::scoped_lock lock(state_->mutex);
  return state_->sessions;
}

}  // namespace quellmar::platform
