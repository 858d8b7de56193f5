/*
 * Builds a runtime error whose message comes from describedCase, keeping kind and detail beside
 * it.
 */
#include "platform/llm/ModelRuntimeError.h"

namespace quellmar::platform {

ModelRuntimeError::ModelRuntimeError(ModelRuntimeErrorKind kind, std::string_view detail)
    : std::runtime_error(describedCase(kind, detail)), kind_(kind), detail_(detail) {}

}  // namespace quellmar::platform
