#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "platform/llm/ChatMessage.h"
#include "platform/llm/GenerateParameters.h"
#include "platform/llm/ModelConfiguration.h"
#include "platform/llm/Tokenizer.h"

namespace quellmar::platform {

// A loaded model with its tokenizer. Shared by everyone who asked for the
// model; `generate` may be called from several threads at once.
class ModelContainer {
 public:
  virtual ~ModelContainer() = default;

  virtual const ModelConfiguration& configuration() const = 0;
  virtual const Tokenizer& tokenizer() const = 0;

  // Blocks until the model has answered the conversation's last message and
  // returns the whole answer (UTF-8), without the text that ended the turn.
  // Checks `stop` between tokens and throws Cancelled when it is requested;
  // throws ModelRuntimeError when the model cannot answer.
  virtual std::string generate(const std::vector<ChatMessage>& conversation,
                               const GenerateParameters& parameters, std::stop_token stop) const = 0;
};

}  // namespace quellmar::platform
