// The on-device corrector end to end: the embedded model, the installed
// dictionaries, the real detector and guardrail.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <asio/io_context.hpp>

#include "pipeline/CorrectionNotePrinting.h"
#include "InstalledDictionaries.h"
#include "platform/concurrency/Drive.h"
#include "pipeline/TextEditPrinting.h"
#include "pipeline/EmbeddedOnDeviceModel.h"
#include "pipeline/FoundationModelsCorrector.h"
#include "platform/concurrency/fake/TestClock.h"
#include "platform/log/fake/LogCapture.h"

namespace quellmar {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

// Runs the corrector on a loop and a clock that the test owns: each helper spawns one coroutine
// and turns the loop until its value is there. The corrector is shared by the calls of a test, so
// outcome() reports on the correction made before it.
class OnDeviceCorrection : public testing::Test {
 protected:
  ~OnDeviceCorrection() override {
    // Lets the timers of the capped calls run out.
    clock.advance(1min);
    // The loop has to turn after the clock moves, and here in the destructor's body the corrector,
    // pool and clock still exist.
    platform::testing::runReady(io);
  }

  std::vector<TextEdit> correct(std::u16string text, LanguageSettingsMap settings = {}) {
    auto task = platform::spawn(io.get_executor(), corrector->correct(std::move(text), std::move(settings)));
    return platform::testing::valueOf(io, task);
  }

  CorrectionOutcome outcome() {
    auto task = platform::spawn(io.get_executor(), corrector->outcome());
    return platform::testing::valueOf(io, task);
  }

  test::InstalledDictionaries dictionaries;
  platform::LogCapture log;
  platform::TestClock clock;
  asio::io_context io;
  // The pool needs io's executor and the corrector needs the pool and the clock, so this
  // declaration order must stay.
  platform::WorkPool pool{io.get_executor(), 1};
  std::shared_ptr<FoundationModelsCorrector> corrector =
      FoundationModelsCorrector::create(pool, clock, std::make_shared<EmbeddedOnDeviceModel>(pool.blocking()),
                                        LanguageDetector{.enabled = {CorrectionLanguage::english}}, true);
};

TEST_F(OnDeviceCorrection, FixesTyposSpacingAndTheFirstCapital) {
  const std::u16string text = u"teh meeting is tomorow  at 10.";
  const auto edits = correct(text);
  EXPECT_EQ(TextEdit::apply(edits, text), u"The meeting is tomorrow at 10.");
  // Ranges are half-open offsets into the original text: "tomorow" covers 15 to 22 and the two
  // blanks 22 to 24. The last two edits therefore touch without overlapping, and the letter gained
  // in "tomorrow" shifts nothing.
  EXPECT_THAT(edits, ElementsAre(TextEdit{{0, 3}, u"teh", u"The"}, TextEdit{{15, 22}, u"tomorow", u"tomorrow"},
                                 TextEdit{{22, 24}, u"  ", u" "}));
  EXPECT_THAT(outcome().notes, ElementsAre(CorrectionNote{.before = u"teh", .after = u"The"},
                                           CorrectionNote{.before = u"tomorow", .after = u"tomorrow"},
                                           CorrectionNote{.before = u"  ", .after = u" "}));
  // This is the second time the outcome is asked for, so reading it must not clear it.
  EXPECT_THAT(outcome().languages, ElementsAre(CorrectionLanguage::english));
}

// The try-out's first sample: the guardrail lets the capital I, the blank
// before the comma and the two apostrophes through.
TEST_F(OnDeviceCorrection, FixesTheTryOutSample) {
  const std::u16string text = u"i  think its ready , lets see if this works";
  const auto edits = correct(text);
  // The double blank after "i" shrinks to one as well, and no full stop is added at the end.
  EXPECT_EQ(TextEdit::apply(edits, text), u"I think it's ready, let's see if this works");
}

}  // namespace
}  // namespace quellmar
