/*
 * Runs the launch decision over a table of stored values and permission states. Setup opens unless
 * the stored value is boolean true and the permission check says yes. Counting the calls of that
 * check also pins the order: the stored value is looked at first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/SetupAtLaunch.h"
#include "platform/defaults/fake/InMemoryDefaults.h"
#include "platform/log/fake/LogCapture.h"

namespace quellmar {
namespace {

using platform::DefaultsValue;

TEST(SetupAtLaunchTest, OpensForAnUnfinishedSetupOrMissingAccessibility) {
  const struct {
    const char* what;
    std::optional<DefaultsValue> completed;
    bool trusted;
    bool opens;
    int trustReads;
  } cases[] = {
      {"a first launch", std::nullopt, true, true, 0},
      {"setup left half-way", DefaultsValue::boolean(false), true, true, 0},
      {"a value that is not a Bool", DefaultsValue::string("yes"), true, true, 0},
      {"set up and allowed", DefaultsValue::boolean(true), true, false, 1},
      {"set up but Accessibility lost", DefaultsValue::boolean(true), false, true, 1},
  };
  for (const auto& test : cases) {
    platform::LogCapture log;
    platform::InMemoryDefaults defaults;
    // No value leaves the key unset, which is different from a stored false.
    if (test.completed) defaults.set("hasCompletedOnboarding", *test.completed);
    int trustReads = 0;
    EXPECT_EQ(opensSetupAtLaunch(defaults, [&] { ++trustReads; return test.trusted; }), test.opens) << test.what;
    EXPECT_EQ(trustReads, test.trustReads) << test.what << ": trust is read only after a completed setup";
    // The one message appears exactly when setup opens, so an ordinary launch logs nothing.
    EXPECT_EQ(log.messages(), test.opens ? std::vector<std::string>{"Opening setup at launch"}
                                         : std::vector<std::string>{})
        << test.what;
  }
}

}  // namespace
}  // namespace quellmar
