#pragma once

#include <string_view>

namespace quellmar::platform {

// Whether a name from the hub may be used as a path below a cache folder:
// "/"-separated, not absolute, no empty, "." or ".." component, no
// backslash, no NUL or other control character.
bool isSafeRelativePath(std::string_view path);

// Whether `name` may be used as one file name: a safe path without "/".
bool isSafeFileName(std::string_view name);

}  // namespace quellmar::platform
