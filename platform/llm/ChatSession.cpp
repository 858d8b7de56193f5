/*
 * Keeps the conversation as UTF-8 messages and hands the whole of it to the model on each turn,
 * converting from and to UTF-16 at the edges.
 */
#include "platform/llm/ChatSession.h"

#include "platform/text/Utf.h"

namespace quellmar::platform {

ChatSession::ChatSession(std::shared_ptr<const ModelContainer> container, std::u16string_view instructions,
                         GenerateParameters parameters, InputProcessing processing)
    : container_(std::move(container)), parameters_(parameters), processing_(processing) {
  if (!instructions.empty()) conversation_.push_back({"system", text::toUtf8(instructions)});
}

std::u16string ChatSession::respond(std::u16string_view prompt, std::stop_token stop) {
  // Works on a copy, so when generate throws, no unanswered prompt stays behind.
  auto conversation = conversation_;
  conversation.push_back({"user", text::toUtf8(prompt)});
  auto reply = container_->generate(conversation, parameters_, stop);
  conversation.push_back({"assistant", reply});
  conversation_ = std::move(conversation);
  return text::fromUtf8(reply);
}

}  // namespace quellmar::platform
