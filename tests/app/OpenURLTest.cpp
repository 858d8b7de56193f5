/*
 * Checks the test for valid URLs and the path of a link from openURL to whoever opens links. The
 * fixture registers an opener that records each URL and returns a prepared answer, so no browser
 * starts. Links that cannot be opened are expected in the log, at error level where a reason is
 * given.
 */
#include "app/OpenURL.h"

#include <gtest/gtest.h>

#include <expected>
#include <string>
#include <vector>

#include "platform/log/fake/LogCapture.h"

namespace quellmar {
namespace {

// A scheme has to start with a letter, which rules out "1http" and "-e", and a percent sign needs
// two hex digits after it, which rules out "%zz" and "%4".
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

// The link opener records what it is handed and answers `answer`.
class OpenURLTest : public ::testing::Test {
 protected:
  std::vector<std::string> opened;
  std::expected<void, std::string> answer;
  // The opener stays registered through this subscription; cancelling it leaves links with nobody
  // to open them.
  platform::Subscription opener = openLinksWith([this](const std::string& url) {
    opened.push_back(url);
    return answer;
  });
  platform::LogCapture logs;
};

TEST_F(OpenURLTest, HandsAValidURLToTheOpenerUnchanged) {
  // Shell characters, quotes and escapes must arrive exactly as given.
  const std::string url = "https://example.org/a?b=$(touch%20x)&c='d';e";
  openURL(url);
  EXPECT_EQ(opened, std::vector{url});
  EXPECT_TRUE(logs.messages().empty());
}

TEST_F(OpenURLTest, OpensNothingForInvalidTextOrTheAppleIntelligenceLink) {
  openURL("not a link; rm -rf /");
  openURL(appleIntelligenceSettingsURL);
  openURL(accessibilitySettingsURL);  // nobody handles it now
  EXPECT_TRUE(opened.empty());
  // Three calls leave one message: the settings link is logged, the other two are dropped
  // silently.
  ASSERT_EQ(logs.messages().size(), 1u);
  EXPECT_NE(logs.messages()[0].find("Not opening x-apple.systempreferences:com.apple.Siri-Settings.extension"),
            std::string::npos);
}

TEST_F(OpenURLTest, LogsWhyALinkWasNotOpened) {
  answer = std::unexpected("xdg-open could not be started: No such file or directory");
  openURL("https://example.org");
  // From here no opener is registered, so the second link fails for another reason and `opened`
  // stays at one.
  opener.cancel();
  openURL("https://example.org/privacy");
  ASSERT_EQ(logs.records().size(), 2u);
  EXPECT_EQ(logs.records()[0].level, platform::LogLevel::error);
  EXPECT_EQ(logs.messages()[0], "Could not open https://example.org: xdg-open could not be started: No such file or directory");
  EXPECT_EQ(logs.records()[1].level, platform::LogLevel::error);
  EXPECT_EQ(logs.messages()[1], "Could not open https://example.org/privacy: nothing opens links");
  EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
}  // namespace quellmar
