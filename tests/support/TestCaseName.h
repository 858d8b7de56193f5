#pragma once

#include <cctype>
#include <string>

namespace quellmar {

// A parameterised test's name from its case's `name`, other characters as underscores.
template <typename Info>
std::string caseName(const Info& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

}  // namespace quellmar
