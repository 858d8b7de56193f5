/*
 * Reads environment variables and splits colon-separated lists, handing out views that own no
 * text.
 */
#include "platform/util/Environment.h"

#include <algorithm>
#include <cstdlib>

namespace quellmar::platform {

std::string_view environmentVariable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::vector<std::string_view> colonSeparatedItems(std::string_view list) {
  std::vector<std::string_view> items;
  // For "a::b" this yields "a" and "b"; at the last item `end` is the list's size, so `start`
  // passes it and the loop ends.
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t end = std::min(list.find(':', start), list.size());
    if (end > start) items.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

}  // namespace quellmar::platform
