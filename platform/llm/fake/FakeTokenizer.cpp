/*
 * Turns text into tokens byte by byte and back, with no vocabulary to load. Ids below 256 are
 * bytes, and those from firstSpecial on index the specials array, so the order of that array fixes
 * each special id. The conversions in both directions share this numbering, and applyChatTemplate
 * builds on encode.
 */
#include "platform/llm/fake/FakeTokenizer.h"

#include <array>

namespace quellmar::platform {

namespace {

constexpr TokenId firstSpecial = 256;
constexpr std::array<std::string_view, 3> specials{"<s>", "</s>", "<unk>"};

}  // namespace

std::vector<TokenId> FakeTokenizer::encode(std::string_view text, bool addSpecialTokens) const {
  std::vector<TokenId> tokens;
  if (addSpecialTokens) tokens.push_back(firstSpecial);
  // Unsigned, so bytes from 0x80 up give 128 to 255 and not negative ids. Text such as "<s>"
  // becomes three byte tokens, not 256.
  for (unsigned char byte : text) tokens.push_back(byte);
  return tokens;
}

std::string FakeTokenizer::decode(std::span<const TokenId> tokens, bool skipSpecialTokens) const {
  std::string text;
  for (auto id : tokens) {
    if (id < firstSpecial) {
      text.push_back(static_cast<char>(id));
    } else if (!skipSpecialTokens) {
      // An id past the last special has no text and adds nothing.
      if (auto token = convertIdToToken(id)) text += *token;
    }
  }
  return text;
}

std::optional<TokenId> FakeTokenizer::convertTokenToId(std::string_view token) const {
  for (std::size_t i = 0; i < specials.size(); ++i)
    if (specials[i] == token) return firstSpecial + static_cast<TokenId>(i);
  // One byte, not one character: "é" is two bytes in UTF-8 and gets no id.
  if (token.size() == 1) return static_cast<unsigned char>(token[0]);
  return std::nullopt;
}

std::optional<std::string> FakeTokenizer::convertIdToToken(TokenId id) const {
  if (id >= 0 && id < firstSpecial) return std::string(1, static_cast<char>(id));
  if (id >= firstSpecial && id < firstSpecial + static_cast<TokenId>(specials.size()))
    return std::string(specials[static_cast<std::size_t>(id - firstSpecial)]);
  return std::nullopt;
}

std::optional<std::string> FakeTokenizer::bosToken() const { return std::string(specials[0]); }
std::optional<std::string> FakeTokenizer::eosToken() const { return std::string(specials[1]); }
std::optional<std::string> FakeTokenizer::unknownToken() const { return std::string(specials[2]); }

std::vector<TokenId> FakeTokenizer::applyChatTemplate(const std::vector<ChatMessage>& messages,
                                                      const std::optional<std::vector<nlohmann::json>>&,
                                                      const std::optional<nlohmann::json>&) const {
  // One message of role "user" with the text "hi" gives 256, nine byte tokens, 257 and the twelve
  // bytes that open the reply, 23 in all.
  std::vector<TokenId> tokens{firstSpecial};
  auto append = [&](std::string_view text) {
    // Encoded without special tokens, or each piece would bring another "<s>".
    auto encoded = encode(text, false);
    tokens.insert(tokens.end(), encoded.begin(), encoded.end());
  };
  for (const auto& message : messages) {
    append("<" + message.role + ">\n" + message.content);
    tokens.push_back(firstSpecial + 1);
  }
  append("<assistant>\n");
  return tokens;
}

std::unique_ptr<Tokenizer> FakeTokenizerLoader::load(const std::filesystem::path&) const {
  return std::make_unique<FakeTokenizer>();
}

}  // namespace quellmar::platform
