#pragma once

#include <string_view>

namespace quellmar::text {

// Whether `a` sorts before `b` for the user's locale (the process's default
// locale), ignoring case: the order of names in a menu.
bool localizedCaseInsensitiveLess(std::u16string_view a, std::u16string_view b);

}  // namespace quellmar::text
