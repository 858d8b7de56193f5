/*
 * Builds a tokenizer error's message from its kind and detail, keeping the kind.
 */
#include "platform/tokenizers/TokenizerError.h"

namespace quellmar::platform {

TokenizerError::TokenizerError(TokenizerErrorKind kind, std::string_view detail)
    : std::runtime_error(describedCase(kind, detail)), kind_(kind) {}

}  // namespace quellmar::platform
