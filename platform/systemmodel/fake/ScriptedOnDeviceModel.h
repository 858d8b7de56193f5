#pragma once

#include "platform/concurrency/Clock.h"
#include "platform/systemmodel/OnDeviceModel.h"

#include <deque>
#include <exception>
#include <string>
#include <variant>
#include <vector>

namespace quellmar::platform {

// An on-device model whose every call a test scripts in advance: a reply,
// an output of its own or an error, each after a delay on the test's clock
// (a call waits until the test advances the clock that far). It records the
// request of every call. Used from one thread.
class ScriptedOnDeviceModel final : public OnDeviceModel {
 public:
  explicit ScriptedOnDeviceModel(Clock& clock) : clock_(clock) {}

  void setAvailability(SystemLanguageModel::Availability availability) { availability_ = availability; }

  // The next call answers `text` as the one property of the request's schema.
  void replyWith(std::u16string text, Clock::Duration delay = {});
  // The next call produces `output` as it is, fitting the schema or not.
  void produce(std::string output, Clock::Duration delay = {});
  // The next call throws `error`.
  void failWith(std::exception_ptr error, Clock::Duration delay = {});

  // Every request so far, in the order of the calls.
  const std::vector<GenerationRequest>& requests() const { return requests_; }

  SystemLanguageModel::Availability availability() const override { return availability_; }
  // Throws std::logic_error for a call nothing was scripted for.
  asio::awaitable<std::string> generate(GenerationRequest request) override;

 private:
  struct Reply {
    std::u16string text;
  };
  struct Step {
    std::variant<Reply, std::string, std::exception_ptr> outcome;
    Clock::Duration delay;
  };

  Clock& clock_;
  SystemLanguageModel::Availability availability_ = SystemLanguageModel::Availability::available();
  std::deque<Step> script_;
  std::vector<GenerationRequest> requests_;
};

}  // namespace quellmar::platform
