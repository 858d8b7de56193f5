#pragma once

#include <string>
#include <string_view>

namespace quellmar::platform {

// `bytes` with every byte percent-encoded ("%2F", upper-case hex) except
// the RFC 3986 unreserved characters and those in `alsoKept`.
std::string percentEncoded(std::string_view bytes, std::string_view alsoKept = {});

}  // namespace quellmar::platform
