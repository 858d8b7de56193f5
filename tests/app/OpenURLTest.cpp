#include "app/OpenURL.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/log/fake/LogCapture.h"
#include "platform/util/FileContents.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace quellmar {
namespace {

namespace fs = std::filesystem;

TEST(OpenURL, TellsURLsFromOtherText) {
  const std::pair<const char*, bool> cases[] = {
      {"https://example.org/privacy", true},
      {"https://example.org/issues/new?title=&body=a%20b%0A", true},
      {"mailto:someone@example.org", true},
      {"x-apple.systempreferences:com.apple.Siri-Settings.extension", true},
      {"", false},
      {"example.org", false},
      {":no-scheme", false},
      {"1http://example.org", false},
      {"https://example.org/a b", false},
      {"https://example.org/\"quoted\"", false},
      {"https://example.org/%zz", false},
      {"https://example.org/%4", false},
      {"https://exämple.org", false},
      {"-e:whatever", false},
      {"https://example.org/\n", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(isValidURL(text), valid) << text;
}

// xdg-open is replaced by a recorder on PATH.
class OpenURLTest : public ::testing::Test {
 protected:
  OpenURLTest() {
    const fs::path recorder = bin.path() / "xdg-open";
    std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$QUELLMAR_TEST_RECORD.part\"\n"
                               "mv \"$QUELLMAR_TEST_RECORD.part\" \"$QUELLMAR_TEST_RECORD\"\n";
    fs::permissions(recorder, fs::perms::owner_all);
  }

  std::optional<std::string> recorded() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto contents = platform::readFileContents(record);
    return contents ? std::optional(*contents) : std::nullopt;
  }

  TemporaryFolder bin;
  fs::path record = bin.path() / "argv";
  ScopedEnvironment path{"PATH", bin.path().string() + ":/usr/bin:/bin"};
  ScopedEnvironment recordTo{"QUELLMAR_TEST_RECORD", record.string()};
  platform::LogCapture logs;
};

TEST_F(OpenURLTest, HandsAValidURLToXdgOpenAsOneArgument) {
  const std::string url = "https://example.org/a?b=$(touch%20x)&c='d';e";
  openURL(url);
  EXPECT_EQ(recorded(), "1\n" + url + "\n");
}

TEST_F(OpenURLTest, OpensNothingForInvalidTextOrTheAppleIntelligenceLink) {
  openURL("not a link; rm -rf /");
  openURL(appleIntelligenceSettingsURL);
  openURL(accessibilitySettingsURL);  // nobody handles it now
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(record));
  ASSERT_EQ(logs.messages().size(), 1u);
  EXPECT_NE(logs.messages()[0].find("Not opening x-apple.systempreferences:com.apple.Siri-Settings.extension"),
            std::string::npos);
}

TEST_F(OpenURLTest, LogsWhenXdgOpenIsMissing) {
  ScopedEnvironment nowhere{"PATH", (bin.path() / "empty").string()};
  openURL("https://example.org");
  ASSERT_EQ(logs.records().size(), 1u);
  EXPECT_EQ(logs.records()[0].level, platform::LogLevel::error);
  EXPECT_TRUE(logs.messages()[0].starts_with("Could not open https://example.org: xdg-open could not be started"));
}

}  // namespace
}  // namespace quellmar
