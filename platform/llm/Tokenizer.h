#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/llm/ChatMessage.h"

namespace quellmar::platform {

using TokenId = std::int32_t;

// A model's tokenizer: the runtime keeps one with each loaded model, and the
// tokenizer library makes one from a model folder's files. Token texts are
// UTF-8 bytes as the vocabulary holds them; decoding a part of a sequence may
// end inside a character.
class Tokenizer {
 public:
  virtual ~Tokenizer() = default;

  virtual std::vector<TokenId> encode(std::string_view text, bool addSpecialTokens) const = 0;
  virtual std::string decode(std::span<const TokenId> tokens, bool skipSpecialTokens) const = 0;
  virtual std::optional<TokenId> convertTokenToId(std::string_view token) const = 0;
  virtual std::optional<std::string> convertIdToToken(TokenId id) const = 0;

  virtual std::optional<std::string> bosToken() const = 0;
  virtual std::optional<std::string> eosToken() const = 0;
  virtual std::optional<std::string> unknownToken() const = 0;

  // The conversation rendered by the model's chat template, ready for
  // generation, as token identifiers. When the model has no template, the
  // runtime's tokenizers throw ModelRuntimeError (missingChatTemplate), the
  // library's TokenizerError (missingChatTemplate).
  virtual std::vector<TokenId> applyChatTemplate(
      const std::vector<ChatMessage>& messages,
      const std::optional<std::vector<nlohmann::json>>& tools,
      const std::optional<nlohmann::json>& additionalContext) const = 0;
};

// Makes the tokenizer of a downloaded model folder.
class TokenizerLoader {
 public:
  virtual ~TokenizerLoader() = default;
  virtual std::unique_ptr<Tokenizer> load(const std::filesystem::path& modelFolder) const = 0;
};

}  // namespace quellmar::platform
