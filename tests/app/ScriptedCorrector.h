#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "pipeline/Corrector.h"
#include "platform/concurrency/Cancellation.h"
#include "platform/concurrency/Cancelled.h"
#include "platform/concurrency/Clock.h"

namespace quellmar {

// A corrector whose runs a test scripts in advance. A run takes its time on
// the test clock (a sleep that cancelling cuts short), then answers its
// edits, notes and models, or throws. Used from one thread.
class ScriptedCorrector final : public Corrector {
 public:
  struct Run {
    std::vector<TextEdit> edits;
    platform::Clock::Duration delay{};
    std::exception_ptr error;
    CorrectionOutcome outcome;
    std::vector<std::string> models{"On-device"};
    // Answers even when cancelled, as a back end that looks too late.
    bool ignoresCancellation = false;
    // Runs when the answer is about to be given.
    std::function<void()> beforeAnswer;
  };

  explicit ScriptedCorrector(platform::Clock& clock) : clock_(clock) {}

  void script(Run run) { script_.push_back(std::move(run)); }
  const std::vector<std::u16string>& texts() const { return texts_; }
  const std::vector<LanguageSettingsMap>& languages() const { return languages_; }

  asio::awaitable<std::vector<TextEdit>> correct(std::u16string text, LanguageSettingsMap languages) override {
    texts_.push_back(std::move(text));
    languages_.push_back(std::move(languages));
    Run run;
    if (!script_.empty()) {
      run = std::move(script_.front());
      script_.pop_front();
    }
    if (run.delay > platform::Clock::Duration{}) {
      try {
        co_await clock_.sleepFor(run.delay);
      } catch (const platform::Cancelled&) {
        if (!run.ignoresCancellation) throw;
      }
    }
    if (!run.ignoresCancellation) co_await platform::checkCancellation();
    if (run.beforeAnswer) run.beforeAnswer();
    if (run.error) std::rethrow_exception(run.error);
    lastOutcome_ = std::move(run.outcome);
    lastModels_ = std::move(run.models);
    co_return std::move(run.edits);
  }

  asio::awaitable<std::vector<std::string>> answeringModels() override { co_return lastModels_; }
  asio::awaitable<CorrectionOutcome> outcome() override { co_return lastOutcome_; }

 private:
  platform::Clock& clock_;
  std::deque<Run> script_;
  std::vector<std::u16string> texts_;
  std::vector<LanguageSettingsMap> languages_;
  CorrectionOutcome lastOutcome_;
  std::vector<std::string> lastModels_;
};

// The edit that replaces the first `original` in `text`.
inline TextEdit editOf(std::u16string_view text, std::u16string_view original, std::u16string replacement) {
  const auto start = text.find(original);
  return {{start, start + original.size()}, std::u16string(original), std::move(replacement)};
}

}  // namespace quellmar
