/*
 * Tests the two functions that make the About page's texts, versionText and linkDisplayString,
 * without a window: each test runs a table of inputs against the exact text expected.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "settings/AboutSettingsView.h"

namespace quellmar::settings {
namespace {

TEST(AboutTextsTest, TheVersionLineTakesAQuestionMarkForWhatIsMissing) {
  // A value of the wrong type counts as missing: the number 14 gives "Version ? (27)", and an
  // array in place of the object gives both question marks.
  const std::pair<nlohmann::json, const char*> cases[] = {
      {{{"CFBundleShortVersionString", "1.4"}, {"CFBundleVersion", "27"}}, "Version 1.4 (27)"},
      {{{"CFBundleShortVersionString", "1.4"}}, "Version 1.4 (?)"},
      {{{"CFBundleShortVersionString", 14}, {"CFBundleVersion", "27"}}, "Version ? (27)"},
      {nlohmann::json::array(), "Version ? (?)"},
  };
  for (const auto& [info, expected] : cases) EXPECT_EQ(versionText(info).toStdString(), expected) << info.dump();
}

TEST(AboutTextsTest, ALinkShowsItsHostAndAPathThatSaysSomething) {
  // A path of "/" alone is dropped with the scheme, percent escapes stay encoded, and an address
  // without a host is shown whole.
  const std::pair<const char*, const char*> cases[] = {
      {"https://quellmar.example", "quellmar.example"},
      {"https://quellmar.example/", "quellmar.example"},
      {"https://quellmar.example/privacy", "quellmar.example/privacy"},
      {"https://code.example/kestrov/quellmar", "code.example/kestrov/quellmar"},
      {"https://quellmar.example/caf%C3%A9", "quellmar.example/caf%C3%A9"},
      {"mailto:hello@quellmar.example", "mailto:hello@quellmar.example"},
  };
  for (const auto& [address, shown] : cases)
    EXPECT_EQ(linkDisplayString(QUrl(QString::fromUtf8(address))).toStdString(), shown) << address;
}

}  // namespace
}  // namespace quellmar::settings
