/*
 * Turns the kind and detail into the what() text and keeps the kind for callers.
 */
#include "platform/systemmodel/GenerationError.h"

namespace quellmar::platform {

GenerationError::GenerationError(GenerationErrorKind kind, std::string_view detail)
    : std::runtime_error(describedCase(kind, detail)), kind_(kind) {}

}  // namespace quellmar::platform
