#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>

namespace quellmar::text {

// The public suffix list as Debian's publicsuffix package installs it.
inline const std::filesystem::path publicSuffixListFile = "/usr/share/publicsuffix/public_suffix_list.dat";

// The top-level domains of a public suffix list's text: the last label of
// every rule ("*.ck" and "!www.ck" give "ck"), in lower case, international
// ones as written there (in Unicode, not Punycode).
std::unordered_set<std::u16string> topLevelDomainsOf(std::string_view publicSuffixList);

// Whether `label` (in lower case) is a top-level domain of the installed
// public suffix list, read on first use; without the list, of a short list
// of the common ones.
bool isTopLevelDomain(std::u16string_view label);

}  // namespace quellmar::text
