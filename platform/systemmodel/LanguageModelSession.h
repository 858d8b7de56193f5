#pragma once

#include "platform/systemmodel/GenerationOptions.h"
#include "platform/systemmodel/GenerationSchema.h"
#include "platform/systemmodel/OnDeviceModel.h"
#include "platform/systemmodel/SystemLanguageModel.h"

#include <asio/awaitable.hpp>

#include <concepts>
#include <memory>
#include <string>

namespace quellmar::platform {

// A reply type the model can be made to produce: it gives its schema and
// builds itself from content decoded through it.
template <class T>
concept Generable = requires(const GeneratedContent& content) {
  { T::generationSchema() } -> std::same_as<GenerationSchema>;
  { T::fromGeneratedContent(content) } -> std::same_as<T>;
};

// Names the reply type of a call: respond(prompt, generating<T>, ...).
template <Generable T>
struct Generating {};
template <Generable T>
inline constexpr Generating<T> generating{};

// An exchange with the on-device model, opened with instructions. It keeps
// no transcript: each call sends the instructions and one prompt, so a
// session per call is what keeps chunks from seeing each other. The model
// is given no tools.
class LanguageModelSession {
 public:
  template <class Content>
  struct Response {
    Content content;
  };

  LanguageModelSession(SystemLanguageModel model, std::u16string instructions)
      : model_(std::move(model)), instructions_(std::move(instructions)) {}

  // Asks for a reply of type Content to `prompt`. Throws GenerationError when
  // the model fails or its output does not fit Content's schema, Cancelled
  // when the calling task is cancelled while the model works. The session
  // need not outlive the returned coroutine.
  template <Generable Content>
  asio::awaitable<Response<Content>> respond(std::u16string prompt, Generating<Content>,
                                             IncludeSchemaInPrompt includeSchemaInPrompt,
                                             GenerationOptions options) const {
    return ask<Content>(model_.model(), GenerationRequest{model_.useCase(), model_.guardrails(), instructions_,
                                                          std::move(prompt), Content::generationSchema(),
                                                          includeSchemaInPrompt, options});
  }

 private:
  template <Generable Content>
  static asio::awaitable<Response<Content>> ask(std::shared_ptr<OnDeviceModel> model, GenerationRequest request) {
    const auto schema = request.schema;
    const auto output = co_await model->generate(std::move(request));
    co_return Response<Content>{Content::fromGeneratedContent(schema.decode(output))};
  }

  SystemLanguageModel model_;
  std::u16string instructions_;
};

}  // namespace quellmar::platform
