/*
 * Forwards tokenizer calls to the wrapped `upstream`, which must not be null because each method
 * dereferences it. Only the chat template call does more: it translates one kind of error on the
 * way out.
 */
#include "pipeline/TokenizerBridge.h"

#include "platform/llm/ModelRuntimeError.h"
#include "platform/tokenizers/TokenizerError.h"

namespace quellmar {

std::vector<platform::TokenId> TokenizerBridge::encode(std::string_view text, bool addSpecialTokens) const {
  return upstream->encode(text, addSpecialTokens);
}

std::string TokenizerBridge::decode(std::span<const platform::TokenId> tokens, bool skipSpecialTokens) const {
  return upstream->decode(tokens, skipSpecialTokens);
}

std::optional<platform::TokenId> TokenizerBridge::convertTokenToId(std::string_view token) const {
  return upstream->convertTokenToId(token);
}

std::optional<std::string> TokenizerBridge::convertIdToToken(platform::TokenId id) const {
  return upstream->convertIdToToken(id);
}

std::optional<std::string> TokenizerBridge::bosToken() const { return upstream->bosToken(); }

std::optional<std::string> TokenizerBridge::eosToken() const { return upstream->eosToken(); }

std::optional<std::string> TokenizerBridge::unknownToken() const { return upstream->unknownToken(); }

std::vector<platform::TokenId> TokenizerBridge::applyChatTemplate(
    const std::vector<platform::ChatMessage>& messages, const std::optional<std::vector<nlohmann::json>>& tools,
    const std::optional<nlohmann::json>& additionalContext) const {
  try {
    return upstream->applyChatTemplate(messages, tools, additionalContext);
  } catch (const platform::TokenizerError& error) {
    // A bare `throw` passes on the original exception object with its full type. Exceptions that
    // are not a TokenizerError never enter this handler and propagate by themselves.
    if (error.kind() != platform::TokenizerErrorKind::missingChatTemplate) throw;
    // The message is empty and the library's own text is dropped, so callers have to tell this
    // error by its kind.
    throw platform::ModelRuntimeError(platform::ModelRuntimeErrorKind::missingChatTemplate, "");
  }
}

}  // namespace quellmar
