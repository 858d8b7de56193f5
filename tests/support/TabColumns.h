#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/text/Utf.h"

namespace quellmar::test {

// The tab-separated columns of a fixture line, as UTF-16.
inline std::vector<std::u16string> tabColumns(std::string_view line) {
  std::vector<std::u16string> columns;
  for (std::size_t from = 0;;) {
    const std::size_t tab = line.find('\t', from);
    columns.push_back(text::fromUtf8(line.substr(from, tab - from)));
    if (tab == std::string_view::npos) return columns;
    from = tab + 1;
  }
}

}  // namespace quellmar::test
