#pragma once

#include "platform/util/CaseError.h"
#include "platform/util/CaseNames.h"

namespace quellmar::platform {

enum class TokenizerErrorKind {
  missingChatTemplate,  // the model's files hold no chat template
  invalidTokenizer,     // the tokenizer files are missing, unreadable or not understood
  tokenisationFailed,   // a text or a conversation could not be turned into tokens, or back
};

}  // namespace quellmar::platform

namespace quellmar {

template <>
struct CaseNameTable<platform::TokenizerErrorKind> {
  static constexpr CaseNames<platform::TokenizerErrorKind, 3> names{{{
      {platform::TokenizerErrorKind::missingChatTemplate, "missingChatTemplate"},
      {platform::TokenizerErrorKind::invalidTokenizer, "invalidTokenizer"},
      {platform::TokenizerErrorKind::tokenisationFailed, "tokenisationFailed"},
  }}};
};

}  // namespace quellmar

namespace quellmar::platform {

// An error of the tokenizer library.
using TokenizerError = CaseError<TokenizerErrorKind>;

}  // namespace quellmar::platform
