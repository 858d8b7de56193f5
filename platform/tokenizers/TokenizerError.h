#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/util/CaseNames.h"

namespace quellmar::platform {

enum class TokenizerErrorKind {
  missingChatTemplate,  // the model's files hold no chat template
  invalidTokenizer,     // the tokenizer files are missing, unreadable or not understood
  tokenisationFailed,   // a text or a conversation could not be turned into tokens, or back
};

// An error of the tokenizer library.
class TokenizerError : public std::runtime_error {
 public:
  TokenizerError(TokenizerErrorKind kind, std::string_view detail);

  TokenizerErrorKind kind() const { return kind_; }
  // "<case name>: <detail>", or the case name alone without a detail.
  std::string description() const { return what(); }

 private:
  TokenizerErrorKind kind_;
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
