#pragma once

#include <string>
#include <vector>

namespace quellmar::platform {

// The commonest words of a language's word counts near a typed word,
// commonest first, and how often (per million words) the commonest word
// near enough but left out of them is written: 0 when none was.
struct NearWords {
  std::vector<std::u16string> words;
  double commonestLeftOut = 0;
};

}  // namespace quellmar::platform
