/*
 * Checks which name the app shows: the display name, else the bundle name, else a fixed default. A
 * value counts when it is a string, even an empty one, and other types are treated as missing. The
 * last test ties the running app's name to the build's constant.
 */
#include "platform/bundle/AppDisplayName.h"

#include <gtest/gtest.h>

#include "platform/bundle/BuildInfo.h"
#include "platform/text/Utf.h"

namespace quellmar::platform {
namespace {

struct DisplayNameCase {
  const char* name;
  // May be an object or a JSON null; the null stands for having no dictionary at all.
  nlohmann::json info;
  std::u16string expected;
};

TEST(AppDisplayName, FallsBackOnlyWhenNoStringIsThere) {
  const std::vector<DisplayNameCase> cases{
      {"display name wins", {{"CFBundleDisplayName", "Shown"}, {"CFBundleName", "Bundle"}}, u"Shown"},
      {"empty display name is kept", {{"CFBundleDisplayName", ""}, {"CFBundleName", "Bundle"}}, u""},
      {"bundle name when display missing", {{"CFBundleName", "Bundle"}}, u"Bundle"},
      {"bundle name when display not a string", {{"CFBundleDisplayName", 3}, {"CFBundleName", "Bundle"}}, u"Bundle"},
      {"number as bundle name", {{"CFBundleName", 7}}, u"Quellmar"},
      {"neither key", nlohmann::json::object(), u"Quellmar"},
      {"no dictionary", nlohmann::json(), u"Quellmar"},
      {"non-ASCII name", {{"CFBundleDisplayName", "Quellm\u00e4r"}}, u"Quellm\u00e4r"},
  };
  // The case name is printed on failure, since all cases share this one line.
  for (const auto& c : cases) EXPECT_EQ(displayName(c.info), c.expected) << c.name;
}

TEST(AppDisplayName, ComesFromTheBuild) {
  EXPECT_EQ(appDisplayName(), text::fromUtf8(build_info::displayName));
}

}  // namespace
}  // namespace quellmar::platform
