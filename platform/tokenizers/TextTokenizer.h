#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/llm/ChatMessage.h"
#include "platform/llm/Tokenizer.h"

namespace quellmar::platform {

// A tokenizer of the tokenizer library, made from a model's tokenizer
// files. Token texts are UTF-8 bytes as the vocabulary holds them.
class TextTokenizer {
 public:
  virtual ~TextTokenizer() = default;

  virtual std::vector<TokenId> encode(std::string_view text, bool addSpecialTokens) const = 0;
  virtual std::string decode(std::span<const TokenId> tokens, bool skipSpecialTokens) const = 0;
  virtual std::optional<TokenId> convertTokenToId(std::string_view token) const = 0;
  virtual std::optional<std::string> convertIdToToken(TokenId id) const = 0;

  virtual std::optional<std::string> bosToken() const = 0;
  virtual std::optional<std::string> eosToken() const = 0;
  virtual std::optional<std::string> unknownToken() const = 0;

  // The conversation rendered by the model's chat template, ready for
  // generation, as token identifiers. Throws TokenizerError
  // (missingChatTemplate) when the model has none.
  virtual std::vector<TokenId> applyChatTemplate(
      const std::vector<ChatMessage>& messages,
      const std::optional<std::vector<nlohmann::json>>& tools,
      const std::optional<nlohmann::json>& additionalContext) const = 0;
};

}  // namespace quellmar::platform
