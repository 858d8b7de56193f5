#pragma once

#include "platform/llm/Tokenizer.h"

namespace quellmar::platform {

// A tokenizer for tests: every UTF-8 byte is the token of its value, and
// "<s>" (256), "</s>" (257) and "<unk>" (258) are the special tokens. Its
// chat template writes each message as "<role>\n<content></s>" and ends
// with "<assistant>\n".
class FakeTokenizer : public Tokenizer {
 public:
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
};

// Makes a FakeTokenizer for any folder.
class FakeTokenizerLoader : public TokenizerLoader {
 public:
  std::unique_ptr<Tokenizer> load(const std::filesystem::path& modelFolder) const override;
};

}  // namespace quellmar::platform
