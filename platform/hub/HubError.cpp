/*
 * Builds an error's text from its kind and detail, keeping the HTTP status separately.
 */
#include "platform/hub/HubError.h"

namespace quellmar::platform {

HubError::HubError(HubErrorKind kind, std::string_view detail, long httpStatus)
    : std::runtime_error(describedCase(kind, detail)), kind_(kind), httpStatus_(httpStatus) {}

}  // namespace quellmar::platform
