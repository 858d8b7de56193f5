#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "platform/language/LanguageRecognizer.h"

namespace quellmar::platform {

// Scripted language recognition for tests: every recogniser its factory
// makes answers as scripted for the text it is given, and reports what it
// was asked.
class FakeLanguageRecognition {
 public:
  struct Answer {
    std::optional<std::string> dominant;
    std::vector<LanguageHypothesis> hypotheses;
  };

  // What one recogniser was asked.
  struct Session {
    std::vector<std::string> constraints;
    std::vector<std::u16string> processed;
    std::vector<std::size_t> hypothesisMaximums;
  };

  // The answer for `text`; texts without one of their own get `fallback`.
  void answer(std::u16string text, Answer answer);
  void answerOtherwise(Answer fallback);

  LanguageRecognizerFactory factory();
  std::vector<Session> sessions() const;

 private:
  class Recognizer;
  struct State {
    std::mutex mutex;
    std::map<std::u16string, Answer> answers;
    Answer fallback;
    std::vector<Session> sessions;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace quellmar::platform
