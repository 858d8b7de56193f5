/*
 * Turns text into token ids and back with llama.cpp's vocabulary, and builds chat prompts from a
 * template. The constructor indexes the vocabulary by text, settles the unknown token and parses
 * the template if the model has one; the other methods just read these. Encoding and chat prompts
 * share tokenize, which is told per call whether special-token spellings count. applyChatTemplate
 * renders first, then tokenises each rendered piece in the mode its origin asks for.
 */
#include "platform/tokenizers/linux/LlamaTokenizer.h"

#include <llama.h>

#include <cstdlib>

#include "platform/tokenizers/TokenizerError.h"

namespace quellmar::platform {

// model_ is initialised before vocab_ because it is declared first, so the vocabulary comes from
// the member that already owns the model, not from the moved-from parameter.
LlamaTokenizer::LlamaTokenizer(std::shared_ptr<const llama_model> model)
    : model_(std::move(model)), vocab_(llama_model_get_vocab(model_.get())) {
  const auto count = llama_vocab_n_tokens(vocab_);
  // The file names its unknown-word token; vocabularies that type it as a
  // control token (Gemma's) have no token of the unknown type.
  char named[16] = {};
  // A missing key gives a negative result and leaves unknown_ unset, as does an id outside the
  // vocabulary; the loop below then takes the first token with the unknown attribute.
  if (llama_model_meta_val_str(model_.get(), "tokenizer.ggml.unknown_token_id", named, sizeof named) > 0)
    if (const auto id = std::atoi(named); id >= 0 && id < count) unknown_ = id;
  idsByText_.reserve(static_cast<std::size_t>(count));
  for (TokenId id = 0; id < count; ++id) {
    // emplace keeps the first entry, so where two ids share a text the lower id wins.
    idsByText_.emplace(llama_vocab_get_text(vocab_, id), id);
    if (!unknown_ && (llama_vocab_get_attr(vocab_, id) & LLAMA_TOKEN_ATTR_UNKNOWN)) unknown_ = id;
  }
  if (const char* source = llama_model_chat_template(model_.get(), nullptr))
    chatTemplate_ = std::make_unique<ChatTemplate>(source);
}

std::vector<TokenId> LlamaTokenizer::tokenize(std::string_view text, bool addSpecialTokens,
                                              SpecialTokens special) const {
  const auto length = static_cast<std::int32_t>(text.size());
  // A first guess of one token per byte, plus two for added special tokens. When that is too
  // small, llama.cpp returns the needed count negated: 5 bytes give a buffer of 7, and a result of
  // -9 leads to a second call with 9.
  std::vector<TokenId> tokens(text.size() + 2);
  auto count = llama_tokenize(vocab_, text.data(), length, tokens.data(), static_cast<std::int32_t>(tokens.size()),
                              addSpecialTokens, special == SpecialTokens::parse);
  if (count < 0) {
    tokens.resize(static_cast<std::size_t>(-count));
    count = llama_tokenize(vocab_, text.data(), length, tokens.data(), static_cast<std::int32_t>(tokens.size()),
                           addSpecialTokens, special == SpecialTokens::parse);
  }
  if (count < 0) throw TokenizerError(TokenizerErrorKind::tokenisationFailed, "the text could not be tokenised");
  tokens.resize(static_cast<std::size_t>(count));
  return tokens;
}

std::vector<TokenId> LlamaTokenizer::encode(std::string_view text, bool addSpecialTokens) const {
  return tokenize(text, addSpecialTokens, SpecialTokens::parse);
}

std::string LlamaTokenizer::decode(std::span<const TokenId> tokens, bool skipSpecialTokens) const {
  // The same two-pass scheme, in bytes: 3 tokens start with 3 * 8 + 16 = 40, and a result of -52
  // grows the buffer to 52 before decoding again.
  std::string text(tokens.size() * 8 + 16, '\0');
  auto decode = [&] {
    return llama_detokenize(vocab_, tokens.data(), static_cast<std::int32_t>(tokens.size()), text.data(),
                            static_cast<std::int32_t>(text.size()), skipSpecialTokens, !skipSpecialTokens);
  };
  auto length = decode();
  if (length < 0) {
    text.resize(static_cast<std::size_t>(-length));
    length = decode();
  }
  if (length < 0) throw TokenizerError(TokenizerErrorKind::tokenisationFailed, "the tokens could not be decoded");
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::optional<TokenId> LlamaTokenizer::convertTokenToId(std::string_view token) const {
  auto found = idsByText_.find(std::string(token));
  if (found == idsByText_.end()) return std::nullopt;
  return found->second;
}

// The range check also covers a missing BOS or EOS token, which llama.cpp reports as -1, so
// bosToken and eosToken then give nullopt.
std::optional<std::string> LlamaTokenizer::text(TokenId id) const {
  if (id < 0 || id >= llama_vocab_n_tokens(vocab_)) return std::nullopt;
  return std::string(llama_vocab_get_text(vocab_, id));
}

std::optional<std::string> LlamaTokenizer::convertIdToToken(TokenId id) const { return text(id); }
std::optional<std::string> LlamaTokenizer::bosToken() const { return text(llama_vocab_bos(vocab_)); }
std::optional<std::string> LlamaTokenizer::eosToken() const { return text(llama_vocab_eos(vocab_)); }
std::optional<std::string> LlamaTokenizer::unknownToken() const {
  return unknown_ ? text(*unknown_) : std::nullopt;
}

std::vector<TokenId> LlamaTokenizer::applyChatTemplate(const std::vector<ChatMessage>& messages,
                                                       const std::optional<std::vector<nlohmann::json>>& tools,
                                                       const std::optional<nlohmann::json>& additionalContext) const {
  if (!chatTemplate_) throw TokenizerError(TokenizerErrorKind::missingChatTemplate, "");
  auto variables = nlohmann::json::object();
  auto& conversation = variables["messages"] = nlohmann::json::array();
  for (const auto& message : messages) conversation.push_back({{"role", message.role}, {"content", message.content}});
  variables["bos_token"] = bosToken().value_or("");
  variables["eos_token"] = eosToken().value_or("");
  variables["add_generation_prompt"] = true;
  if (tools) variables["tools"] = *tools;
  // Applied last, so an entry here replaces a variable of the same name set above, for instance
  // add_generation_prompt.
  if (additionalContext && additionalContext->is_object())
    for (const auto& [key, value] : additionalContext->items()) variables[key] = value;

  // The pieces are tokenised without added special tokens, since the template receives bos_token
  // and eos_token and writes them where it wants them.
  std::vector<TokenId> tokens;
  for (const auto& part : chatTemplate_->render(variables)) {
    // Text from the messages stays text even where it spells a special token.
    auto piece = tokenize(part.text, false, part.fromMessages ? SpecialTokens::asText : SpecialTokens::parse);
    tokens.insert(tokens.end(), piece.begin(), piece.end());
  }
  return tokens;
}


}  // namespace quellmar::platform
