/*
 * Hands the kind's rawValue to std::runtime_error, so what() returns that text.
 */
#include "pipeline/CorrectorError.h"

namespace quellmar {

CorrectorError::CorrectorError(CorrectorErrorKind kind) : std::runtime_error(std::string(rawValue(kind))), kind_(kind) {}

}  // namespace quellmar
