#pragma once

#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/llm/ChatMessage.h"
#include "platform/llm/GenerateParameters.h"
#include "platform/llm/InputProcessing.h"
#include "platform/llm/ModelContainer.h"

namespace quellmar::platform {

// A conversation with a loaded model: the instructions open it, each
// `respond` adds a prompt and the model's answer.
class ChatSession {
 public:
  ChatSession(std::shared_ptr<const ModelContainer> container, std::u16string_view instructions,
              GenerateParameters parameters, InputProcessing processing = {});
  ChatSession(const ChatSession&) = delete;
  ChatSession& operator=(const ChatSession&) = delete;

  // Blocks until the whole reply is there. Throws Cancelled when `stop` is
  // requested, ModelRuntimeError when the model fails; the conversation
  // then stays as it was.
  std::u16string respond(std::u16string_view prompt, std::stop_token stop = {});

 private:
  std::shared_ptr<const ModelContainer> container_;
  GenerateParameters parameters_;
  InputProcessing processing_;
  std::vector<ChatMessage> conversation_;
};

}  // namespace quellmar::platform
