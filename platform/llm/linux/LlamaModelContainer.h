#pragma once

#include <memory>

#include "platform/llm/ModelContainer.h"

struct llama_model;

namespace quellmar::platform {

// A model loaded by llama.cpp. Each generation gets a context of its own,
// so generations share nothing but the read-only weights.
class LlamaModelContainer : public ModelContainer {
 public:
  LlamaModelContainer(ModelConfiguration configuration, std::shared_ptr<const llama_model> model,
                      std::unique_ptr<Tokenizer> tokenizer, int threads);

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
};

}  // namespace quellmar::platform
