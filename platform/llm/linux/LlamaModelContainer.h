#pragma once

#include <memory>

#include "platform/llm/ModelContainer.h"

struct llama_model;

namespace quellmar::platform {

// A model loaded by llama.cpp. Generations run one at a time, each on a
// context emptied before it starts: the context of the last generation
// that ended well is kept for the next one that fits it.
class LlamaModelContainer : public ModelContainer {
 public:
  LlamaModelContainer(ModelConfiguration configuration, std::shared_ptr<const llama_model> model,
                      std::unique_ptr<Tokenizer> tokenizer, int threads);
  ~LlamaModelContainer() override;

  const ModelConfiguration& configuration() const override { return configuration_; }
  const Tokenizer& tokenizer() const override { return *tokenizer_; }

  // Runs on the process's one evaluation thread (LlamaEvaluationThread),
  // after the generations handed in before. The prompt is evaluated
  // `prefillStepSize` tokens at a time; the reply ends at an
  // end-of-generation token, at the preset's extra end-of-turn text (not
  // included), or after `maxTokens`. A reply that would overflow the
  // context fails.
  std::string generate(const std::vector<ChatMessage>& conversation, const GenerateParameters& parameters,
                       std::stop_token stop) const override;

 private:
  // The generation itself, on the process's evaluation thread.
  std::string evaluate(std::vector<TokenId> prompt, const GenerateParameters& parameters, std::stop_token stop) const;

  ModelConfiguration configuration_;
  std::shared_ptr<const llama_model> model_;
  std::unique_ptr<Tokenizer> tokenizer_;
  int threads_;
  // A new context costs the clearing of its key-value cache and the first
  // touches of its buffers: as much as evaluating a short prompt. Only the
  // evaluation thread touches it.
  struct Context;
  mutable std::unique_ptr<Context> kept_;
};

}  // namespace quellmar::platform
