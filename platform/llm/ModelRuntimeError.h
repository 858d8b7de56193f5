#pragma once

#include "platform/util/CaseError.h"
#include "platform/util/CaseNames.h"

namespace quellmar::platform {

enum class ModelRuntimeErrorKind {
  invalidRepositoryIdentifier,  // not of the form namespace/name
  missingChatTemplate,          // the model has no chat template
  invalidModel,                 // the model's files are missing, unreadable or not understood
  generationFailed,             // the runtime could not evaluate the conversation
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

namespace quellmar::platform {

// An error of the local language-model runtime.
using ModelRuntimeError = CaseError<ModelRuntimeErrorKind>;

}  // namespace quellmar::platform
