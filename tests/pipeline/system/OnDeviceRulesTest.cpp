// The kinds the settings say the built-in model makes, held against what it
// does with each kind's example, that kind alone allowed, on the installed
// dictionaries.
#include <gtest/gtest.h>

#include <asio/io_context.hpp>

#include "InstalledDictionaries.h"
#include "pipeline/EmbeddedOnDeviceModel.h"
#include "pipeline/FoundationModelsCorrector.h"
#include "pipeline/OnDeviceRules.h"
#include "platform/concurrency/Drive.h"
#include "platform/concurrency/fake/TestClock.h"
#include "platform/log/fake/LogCapture.h"
#include "platform/text/Utf.h"

namespace quellmar {
namespace {

using namespace std::chrono_literals;

TEST(OnDeviceRules, AreTheKindsWhoseExamplesTheBuiltInModelCorrectsAsShown) {
  test::InstalledDictionaries dictionaries;
  platform::LogCapture log;
  platform::TestClock clock;
  asio::io_context io;
  platform::WorkPool pool{io.get_executor(), 1};
  auto model = std::make_shared<EmbeddedOnDeviceModel>(pool.blocking());
  for (CorrectionLanguage language : allCases<CorrectionLanguage>()) {
    auto corrector = FoundationModelsCorrector::create(pool, clock, model,
                                                       LanguageDetector{.enabled = {language}}, true);
    const RuleSet said = onDeviceRules(language);
    for (const RuleExample& example : examples(language)) {
      // The kind alone switched on, as a user who wants only it.
      const LanguageSettingsMap settings{{language, {.isEnabled = true, .allowedRules = {example.rule}}}};
      auto task = platform::spawn(io.get_executor(), corrector->correct(example.before, settings));
      const std::u16string result = TextEdit::apply(platform::testing::valueOf(io, task), example.before);
      EXPECT_EQ(result == example.after, said.contains(example.rule))
          << rawValue(language) << ", " << rawValue(example.rule) << ": \"" << text::toUtf8(example.before)
          << "\" became \"" << text::toUtf8(result) << "\"";
    }
  }
  clock.advance(1min);
  platform::testing::runReady(io);
}

}  // namespace
}  // namespace quellmar
