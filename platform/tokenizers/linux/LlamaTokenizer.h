/*
 * Declares a tokenizer that reads its vocabulary from a shared llama.cpp model and keeps beside it
 * a text index, the unknown token and an optional chat template. All of this is set up in the
 * constructor, and the methods are const.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/llm/Tokenizer.h"
#include "platform/tokenizers/linux/ChatTemplate.h"

// Forward declarations keep llama.h out of the files that include this header.
struct llama_model;
struct llama_vocab;

namespace quellmar::platform {

// The tokenizer library's tokenizer of a model file, on llama.cpp's
// vocabulary and the chat template stored in the file.
class LlamaTokenizer : public Tokenizer {
 public:
  explicit LlamaTokenizer(std::shared_ptr<const llama_model> model);

  std::vector<TokenId> encode(std::string_view text, bool addSpecialTokens) const override;
  std::string decode(std::span<const TokenId> tokens, bool skipSpecialTokens) const override;
  std::optional<TokenId> convertTokenToId(std::string_view token) const override;
  std::optional<std::string> convertIdToToken(TokenId id) const override;
  std::optional<std::string> bosToken() const override;
  std::optional<std::string> eosToken() const override;
  std::optional<std::string> unknownToken() const override;
  std::vector<TokenId> applyChatTemplate(const std::vector<ChatMessage>& messages,
                                         const std::optional<std::vector<nlohmann::json>>& tools,
                                         const std::optional<nlohmann::json>& additionalContext) const override;

 private:
  // Whether text that spells a special token becomes that token or is split like ordinary text.
  enum class SpecialTokens { parse, asText };
  std::vector<TokenId> tokenize(std::string_view text, bool addSpecialTokens, SpecialTokens special) const;
  std::optional<std::string> text(TokenId id) const;

  // Keeps the model alive, since vocab_ points into it. It must stay declared before vocab_, which
  // is initialised from it.
  std::shared_ptr<const llama_model> model_;
  const llama_vocab* vocab_;
  std::unordered_map<std::string, TokenId> idsByText_;
  std::optional<TokenId> unknown_;
  // Null when the model has no template; applyChatTemplate then throws missingChatTemplate.
  std::unique_ptr<ChatTemplate> chatTemplate_;
};

}  // namespace quellmar::platform
