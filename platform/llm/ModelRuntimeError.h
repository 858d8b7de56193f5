#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/util/CaseNames.h"

namespace quellmar::platform {

enum class ModelRuntimeErrorKind {
  invalidRepositoryIdentifier,  // not of the form namespace/name
  missingChatTemplate,          // the model has no chat template
  invalidModel,                 // the model's files are missing, unreadable or not understood
  generationFailed,             // the runtime could not evaluate the conversation
};

// An error of the local language-model runtime.
class ModelRuntimeError : public std::runtime_error {
 public:
  // `detail` names what failed: the identifier, the file, the step.
  ModelRuntimeError(ModelRuntimeErrorKind kind, std::string_view detail);

  ModelRuntimeErrorKind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  // "<case name>: <detail>", or the case name alone without a detail.
  std::string description() const { return what(); }

 private:
  ModelRuntimeErrorKind kind_;
  std::string detail_;
};

}  // namespace quellmar::platform

namespace quellmar {

template <>
struct CaseNameTable<platform::ModelRuntimeErrorKind> {
  static constexpr CaseNames<platform::ModelRuntimeErrorKind, 4> names{{{
      {platform::ModelRuntimeErrorKind::invalidRepositoryIdentifier, "invalidRepositoryIdentifier"},
      {platform::ModelRuntimeErrorKind::missingChatTemplate, "missingChatTemplate"},
      {platform::ModelRuntimeErrorKind::invalidModel, "invalidModel"},
      {platform::ModelRuntimeErrorKind::generationFailed, "generationFailed"},
  }}};
};

}  // namespace quellmar
