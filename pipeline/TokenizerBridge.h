#pragma once

#include <memory>

#include "platform/llm/Tokenizer.h"

namespace quellmar {

// The runtime's tokenizer over a tokenizer of the tokenizer library: every
// operation is the library's, with the same arguments and result. Holds
// nothing but that tokenizer.
struct TokenizerBridge final : platform::Tokenizer {
  explicit TokenizerBridge(std::shared_ptr<const platform::Tokenizer> upstream) : upstream(std::move(upstream)) {}

  std::vector<platform::TokenId> encode(std::string_view text, bool addSpecialTokens) const override;
  std::string decode(std::span<const platform::TokenId> tokens, bool skipSpecialTokens) const override;
  std::optional<platform::TokenId> convertTokenToId(std::string_view token) const override;
  std::optional<std::string> convertIdToToken(platform::TokenId id) const override;
  std::optional<std::string> bosToken() const override;
  std::optional<std::string> eosToken() const override;
  std::optional<std::string> unknownToken() const override;
  // The library's missing-chat-template error becomes the runtime's
  // ModelRuntimeError (missingChatTemplate); every other error passes.
  std::vector<platform::TokenId> applyChatTemplate(
      const std::vector<platform::ChatMessage>& messages,
      const std::optional<std::vector<nlohmann::json>>& tools,
      const std::optional<nlohmann::json>& additionalContext) const override;

  std::shared_ptr<const platform::Tokenizer> upstream;
};

}  // namespace quellmar
