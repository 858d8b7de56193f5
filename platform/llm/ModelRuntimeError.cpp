#include "platform/llm/ModelRuntimeError.h"

namespace quellmar::platform {

namespace {

std::string describe(ModelRuntimeErrorKind kind, std::string_view detail) {
  std::string text(quellmar::rawValue(kind));
  if (!detail.empty()) text.append(": ").append(detail);
  return text;
}

}  // namespace

ModelRuntimeError::ModelRuntimeError(ModelRuntimeErrorKind kind, std::string_view detail)
    : std::runtime_error(describe(kind, detail)), kind_(kind), detail_(detail) {}

}  // namespace quellmar::platform
