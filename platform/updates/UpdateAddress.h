#pragma once

#include <string_view>

namespace quellmar::platform {

// Whether updates may be fetched from `url`: https, or plain http to the
// loopback address 127.0.0.1, which no other machine can answer for.
// Anything else (file://, ftp://, http elsewhere) is refused.
bool isAllowedUpdateAddress(std::string_view url);

// The scheme of an allowed address ("https" or "http"), which redirects
// must keep.
std::string_view updateAddressScheme(std::string_view url);

}  // namespace quellmar::platform
