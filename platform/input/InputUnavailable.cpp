/*
 * Builds an input failure's text from its reason and detail.
 */
#include "platform/input/InputUnavailable.h"

namespace quellmar::platform {

std::string InputUnavailable::description() const { return describedCase(reason, detail); }

}  // namespace quellmar::platform
