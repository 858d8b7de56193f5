/*
 * Tells from a version string whether it names a beta, and reads the running bundle's own version
 * string from its info dictionary.
 */
#include "app/BetaVersion.h"

#include "platform/bundle/InfoDictionary.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf.h"

namespace quellmar {

bool isBetaVersion(std::string_view shortVersion) {
  return text::findIgnoringAsciiCase(text::fromUtf8(shortVersion), u"beta") != std::u16string::npos;
}

std::string bundleShortVersion() {
  // A missing key and a value that is not a string both come back as empty.
  const auto& info = platform::mainBundleInfo();
  const auto version = info.find("CFBundleShortVersionString");
  return version != info.end() && version->is_string() ? version->get<std::string>() : std::string();
}

}  // namespace quellmar
