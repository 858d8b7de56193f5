#include "platform/text/TopLevelDomains.h"

#include <array>

#include "platform/text/Transform.h"
#include "platform/text/Utf.h"
#include "platform/util/FileContents.h"
#include "platform/util/Lines.h"

namespace quellmar::text {

namespace {

// Used only when the list is not installed.
constexpr std::array<std::u16string_view, 47> commonTopLevelDomains{
    u"com", u"org", u"net", u"edu", u"gov", u"mil", u"int", u"info", u"biz", u"io", u"dev", u"app",
    u"ai",  u"co",  u"me",  u"tv",  u"eu",  u"uk",  u"us",  u"ca",   u"au",  u"nz", u"ie",  u"de",
    u"at",  u"ch",  u"li",  u"fr",  u"be",  u"lu",  u"es",  u"it",   u"nl",  u"pt", u"br",  u"se",
    u"no",  u"dk",  u"fi",  u"pl",  u"cz",  u"ru",  u"jp",  u"cn",   u"in",  u"mx", u"ar"};

std::unordered_set<std::u16string> installedTopLevelDomains() {
  // The list is a few hundred KB; 16 MB is far above it.
  if (auto list = platform::readFileContents(publicSuffixListFile, 16 << 20)) {
    auto domains = topLevelDomainsOf(*list);
    if (!domains.empty()) return domains;
  }
  std::unordered_set<std::u16string> common;
  for (std::u16string_view domain : commonTopLevelDomains) common.emplace(domain);
  return common;
}

}  // namespace

std::unordered_set<std::u16string> topLevelDomainsOf(std::string_view publicSuffixList) {
  std::unordered_set<std::u16string> domains;
  for (std::string_view line : platform::lines(publicSuffixList)) {
    // A rule is the line's first word; comments start with "//".
    line = line.substr(0, line.find_first_of(" \t"));
    if (line.empty() || line.starts_with("//")) continue;
    if (line.starts_with('!')) line.remove_prefix(1);  // an exception to a wildcard rule
    const std::string_view label = line.substr(line.find_last_of('.') + 1);
    if (label.empty() || label == "*") continue;
    domains.insert(lowercased(fromUtf8(label)));
  }
  return domains;
}

bool isTopLevelDomain(std::u16string_view label) {
  static const std::unordered_set<std::u16string> domains = installedTopLevelDomains();
  return domains.contains(std::u16string(label));
}

}  // namespace quellmar::text
