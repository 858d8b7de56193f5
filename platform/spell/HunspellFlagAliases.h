#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quellmar::platform {

// A Hunspell dictionary (.aff and .dic contents).
struct HunspellFiles {
  std::string aff, dic;
};

// The dictionary with each set of affix flags written once, as a numbered
// alias (the format's AF lines), and every word and affix rule referring to
// its set by number. Hunspell then keeps one copy of each set instead of one
// for every word, megabytes less for a large dictionary, and knows the same
// words. None when the dictionary has aliases already or no affix rules.
// Works on the bytes, whatever the dictionary's encoding: the fields are
// separated by spaces and tabs.
std::optional<HunspellFiles> withFlagAliases(std::string_view aff, std::string_view dic);

}  // namespace quellmar::platform
