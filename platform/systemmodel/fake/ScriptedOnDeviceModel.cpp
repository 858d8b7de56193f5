/*
 * Plays back a queue of scripted outcomes: replyWith, produce and failWith append steps, and
 * generate records its request, takes the front step, waits out its delay and then throws or
 * returns. A step must be queued before the call that uses it.
 */
#include "platform/systemmodel/fake/ScriptedOnDeviceModel.h"

#include "platform/text/Utf.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace quellmar::platform {

void ScriptedOnDeviceModel::replyWith(std::u16string text, Clock::Duration delay) {
  script_.push_back({Reply{std::move(text)}, delay});
}

void ScriptedOnDeviceModel::produce(std::string output, Clock::Duration delay) {
  script_.push_back({std::move(output), delay});
}

void ScriptedOnDeviceModel::failWith(std::exception_ptr error, Clock::Duration delay) {
  script_.push_back({std::move(error), delay});
}

asio::awaitable<std::string> ScriptedOnDeviceModel::generate(GenerationRequest request) {
  requests_.push_back(request);
  if (script_.empty()) throw std::logic_error("no reply scripted for this call");
  // The step leaves the queue before the wait, so a second call started meanwhile gets the next
  // step.
  auto step = std::move(script_.front());
  script_.pop_front();
  if (step.delay > Clock::Duration::zero()) co_await clock_.sleepFor(step.delay);

  if (auto* error = std::get_if<std::exception_ptr>(&step.outcome)) std::rethrow_exception(*error);
  if (auto* output = std::get_if<std::string>(&step.outcome)) co_return *output;
  if (request.schema.properties.size() != 1) throw std::logic_error("a scripted reply needs a one-property schema");
  // A property named "text" and the reply "Hi" give {"text":"Hi"}.
  nlohmann::json reply = {{request.schema.properties.front().name, text::toUtf8(std::get<Reply>(step.outcome).text)}};
  co_return reply.dump();
}

}  // namespace quellmar::platform
