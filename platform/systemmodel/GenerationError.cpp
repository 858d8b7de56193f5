#include "platform/systemmodel/GenerationError.h"

#include <fmt/format.h>

namespace quellmar::platform {

GenerationError::GenerationError(GenerationErrorKind kind, std::string_view detail)
    : std::runtime_error(detail.empty() ? std::string(rawValue(kind)) : fmt::format("{}: {}", rawValue(kind), detail)),
      kind_(kind) {}

}  // namespace quellmar::platform
