/*
 * Checks how the corrector splits a text into requests, limits and retries them, and turns the
 * answers into edits, with a scripted model in place of a real one. A test queues replies or
 * failures, which are used up in order, runs a coroutine through the fixture, and then looks at
 * the result, the recorded requests, the log and the time taken. Time is that of a test clock that
 * moves when told to, so limits of seconds are checked exactly and without waiting. Replies must
 * be queued before the call that uses them.
 */
#include "pipeline/FoundationModelsCorrector.h"

#include "pipeline/CorrectionPrompts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <asio/io_context.hpp>

#include "pipeline/CorrectionNotePrinting.h"
#include "InstalledDictionaries.h"
#include "platform/concurrency/Drive.h"
#include "pipeline/TextEditPrinting.h"
#include "pipeline/CorrectedText.h"
#include "pipeline/CorrectorError.h"
#include "platform/concurrency/Cancelled.h"
#include "platform/concurrency/fake/TestClock.h"
#include "platform/log/fake/LogCapture.h"
#include "platform/systemmodel/GenerationError.h"
#include "platform/systemmodel/fake/ScriptedOnDeviceModel.h"
#include "platform/text/Utf.h"

namespace quellmar {
namespace {

using namespace std::chrono_literals;
using platform::Clock;
using platform::GenerationError;
using platform::GenerationErrorKind;
using testing::ElementsAre;
using testing::IsEmpty;
using Availability = platform::SystemLanguageModel::Availability;

// The text after the kind is there to be found again: the log is expected to read
// «unsupportedLanguageOrLocale: not today».
std::exception_ptr declined() {
  return std::make_exception_ptr(GenerationError(GenerationErrorKind::unsupportedLanguageOrLocale, "not today"));
}

// The corrector on a scripted model and a test clock; dictionaries are the
// installed ones, with learned words of the test's own.
class FoundationModelsCorrectorTest : public testing::Test {
 protected:
  // Runs before any member is destroyed, so calls given up at their limit can still end on a
  // living clock, model and io_context. A minute is ample: a reply due after 5 s and dropped after
  // 3 s has 2 s to go.
  ~FoundationModelsCorrectorTest() override {
    // Lets the timers of the capped calls run out.
    clock.advance(1min);
    platform::testing::runReady(io);
  }

  // Runs `operation` to its end, moving the clock on a second at a time
  // while it waits; gives its result and how long it took.
  template <class T>
  std::pair<T, Clock::Duration> timed(asio::awaitable<T> operation) {
    const auto started = clock.now();
    auto task = platform::spawn(io.get_executor(), std::move(operation));
    // Bounds the wait to ten minutes of test time, so an operation that never ends cannot hang the
    // test. The slowest reply here, at 100 s, is well within that.
    for (int second = 0; second < 600; ++second) {
      platform::testing::runReady(io);
      // Looked at after the ready work has run and before the clock moves; otherwise each result
      // would be a second too long. A reply due in 2 s is found finished on the third round, with
      // the clock 2 s on, and one that needs no waiting takes 0 s.
      if (task.isFinished()) break;
      clock.advance(1s);
    }
    T value = platform::testing::valueOf(io, task);
    return {std::move(value), clock.now() - started};
  }

  template <class T>
  T run(asio::awaitable<T> operation) {
    return timed(std::move(operation)).first;
  }

  std::vector<std::u16string> prompts() const {
    std::vector<std::u16string> out;
    for (const auto& request : model->requests()) out.push_back(request.prompt);
    return out;
  }

  test::InstalledDictionaries dictionaries;
  platform::LogCapture log;
  platform::TestClock clock;
  asio::io_context io;
  platform::WorkPool pool{io.get_executor(), 1};
  // Shares the clock with the corrector, so a reply's delay and a call's limit are measured on the
  // same time.
  std::shared_ptr<platform::ScriptedOnDeviceModel> model = std::make_shared<platform::ScriptedOnDeviceModel>(clock);
  // English is the one language detection may choose. The German test gets past that by naming the
  // language to correctChunk itself.
  std::shared_ptr<FoundationModelsCorrector> corrector = FoundationModelsCorrector::create(
      pool, clock, model, LanguageDetector{.enabled = {CorrectionLanguage::english}}, true);
};

TEST_F(FoundationModelsCorrectorTest, AsksOneFreshGreedySessionPerChunkWithTheQuotedPrompt) {
  model->replyWith(u"See you tomorrow.");
  model->replyWith(u"Bring the notes.");
  const auto edits = run(corrector->correct(u"See you tomorow.\nBring teh notes.", {}));
  // Positions count from the start of the whole text, not of the chunk: the first line and its
  // line break take up 17 units, so «teh», 6 into the second line, is at 23 to 26. The first edit
  // takes in the full stop because it stands against the word.
  EXPECT_THAT(edits, ElementsAre(TextEdit{{8, 16}, u"tomorow.", u"tomorrow."}, TextEdit{{23, 26}, u"teh", u"the"}));
  ASSERT_EQ(model->requests().size(), 2u);
  // The prompt is written out here instead of being built with prompt(), so a change to its
  // wording or quoting shows up as a failure.
  const platform::GenerationRequest expected{
      .useCase = platform::SystemLanguageModel::UseCase::general,
      .guardrails = platform::SystemLanguageModel::Guardrails::permissiveContentTransformations,
      .instructions = instructions(CorrectionLanguage::english, true),
      .prompt = u"Correct this English text, keeping every word:\n\n\"See you tomorow.\"\n",
      .schema = CorrectedText::generationSchema(),
      .includeSchemaInPrompt = platform::IncludeSchemaInPrompt::yes,
      .options = {.sampling = platform::GenerationOptions::SamplingMode::greedy},
  };
  EXPECT_EQ(model->requests()[0], expected);
  // The second chunk's request carries nothing of the first exchange.
  auto second = expected;
  // False, because the second chunk does not open the text and must not be given a capital on that
  // ground.
  second.instructions = instructions(CorrectionLanguage::english, false);
  second.prompt = u"Correct this English text, keeping every word:\n\n\"Bring teh notes.\"\n";
  EXPECT_EQ(model->requests()[1], second);

  const auto outcome = run(corrector->outcome());
  EXPECT_THAT(outcome.languages, ElementsAre(CorrectionLanguage::english));
  EXPECT_EQ(outcome.notes.size(), 2u);
  EXPECT_THAT(run(corrector->answeringModels()), IsEmpty());
}

TEST_F(FoundationModelsCorrectorTest, AnUnavailableModelEndsTheRunBeforeAnyChunkAndKeepsTheLastOutcome) {
  model->replyWith(u"See you tomorrow.");
  run(corrector->correct(u"See you tomorow.", {}));
  const auto before = run(corrector->outcome());
  // Set after a run that succeeded, so there is an outcome that the failing run could wrongly
  // overwrite.
  model->setAvailability(Availability::unavailable(Availability::UnavailableReason::modelNotReady));
  try {
    run(corrector->correct(u"Bring teh notes.", {}));
    ADD_FAILURE() << "no error";
  } catch (const CorrectorError& error) {
    EXPECT_EQ(error, CorrectorError(CorrectorErrorKind::modelUnavailable));
    EXPECT_EQ(error.description(), "modelUnavailable");
  }
  // The one request is that of the first run; the second was stopped before asking anything.
  EXPECT_EQ(model->requests().size(), 1u);
  EXPECT_EQ(run(corrector->outcome()), before);
}

TEST_F(FoundationModelsCorrectorTest, ACappedCallTakesTheAnswerWithinItsLimitElseNone) {
  struct Case {
    const char* name;
    Clock::Duration delay, limit;
    std::optional<std::u16string> expected;
    Clock::Duration took;
  };
  // The first row ends with the reply at 2 s, the second with the limit at 6 s although the reply
  // would come at 7 s. With no limit left the model is not even asked, so that row's reply stays
  // queued; a row added after it would meet that reply first.
  const Case cases[] = {
      {"answer in 2 s under 6 s", 2s, 6s, u"fixed", 2s},
      {"answer in 7 s under 6 s", 7s, 6s, std::nullopt, 6s},
      {"no limit left", 1s, 0s, std::nullopt, 0s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model->replyWith(u"fixed", c.delay);
    // Requests add up over the rows, so each row counts from where it began.
    const auto requestsBefore = model->requests().size();
    const auto [answer, took] = timed(corrector->respond(u"instructions", u"prompt", c.limit));
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(took, c.took);
    EXPECT_EQ(model->requests().size() - requestsBefore, c.limit > 0s ? 1u : 0u);
    // Whatever the timer left running ends before the next case.
    for (int i = 0; i < 10; ++i) {
      // The call cut off at 6 s still has a second to run. Left alone, it would end during the
      // next row.
      clock.advance(1s);
      platform::testing::runReady(io);
    }
  }
}

TEST_F(FoundationModelsCorrectorTest, ADeadlineWithThreeSecondsLeftCapsTheCallAtThreeAndAllowsNoRetry) {
  model->replyWith(u"late", 5s);
  // The time left is shorter than the reply's 5 s, so the call ends with the deadline. Nothing
  // then remains for a retry, and running out of time is not logged as a refusal.
  const CorrectionDeadline deadline(clock, clock.now() + 3s);
  const auto [answer, took] = timed(corrector->correctChunk(u"teh notes", CorrectionLanguage::english, false, deadline));
  EXPECT_EQ(answer, std::nullopt);
  EXPECT_EQ(took, 3s);
  EXPECT_EQ(model->requests().size(), 1u);
  EXPECT_THAT(log.messages(), IsEmpty());
}

TEST_F(FoundationModelsCorrectorTest, WithoutADeadlineACallIsAwaitedHoweverLongItTakes) {
  model->replyWith(u"the notes", 100s);
  const auto [answer, took] = timed(corrector->correctChunk(u"teh notes", CorrectionLanguage::english, false, {}));
  EXPECT_EQ(answer, u"the notes");
  EXPECT_EQ(took, 100s);
}

TEST_F(FoundationModelsCorrectorTest, ADeclinedGermanChunkIsRetriedOnceWithTheEnglishWording) {
  model->failWith(declined());
  model->failWith(declined());
  // The deadline has just begun and the failures come at once, so time is not what stops a third
  // attempt.
  const auto answer =
      run(corrector->correctChunk(u"bis morgn", CorrectionLanguage::german, true, CorrectionDeadline::startingNow(clock)));
  EXPECT_EQ(answer, std::nullopt);
  ASSERT_EQ(model->requests().size(), 2u);
  EXPECT_EQ(model->requests()[0].instructions, instructions(CorrectionLanguage::german, true));
  EXPECT_EQ(model->requests()[0].prompt, u"Korrigiere:\n\n\"bis morgn\"\n");
  EXPECT_EQ(model->requests()[1].instructions, instructions(CorrectionLanguage::english, true));
  // The retry changes two things: the wording is English but still names German as the text's
  // language, and the quotation marks around the chunk are gone.
  EXPECT_EQ(model->requests()[1].prompt, u"Correct this German text, keeping every word:\n\nbis morgn");
  EXPECT_THAT(log.messages(), ElementsAre("Model declined a chunk: unsupportedLanguageOrLocale: not today",
                                          "Retrying a declined chunk unquoted",
                                          "Model declined a chunk: unsupportedLanguageOrLocale: not today"));
}

TEST_F(FoundationModelsCorrectorTest, AnAnswerWithoutLettersIsNoAnswer) {
  // Dots and marks without a letter count as a refusal, so the second reply goes to the retry.
  model->replyWith(u" ... !? ");
  model->replyWith(u"\"the notes\"");
  const auto answer = run(corrector->correctChunk(u"teh notes", CorrectionLanguage::english, false, {}));
  EXPECT_EQ(answer, u"\"the notes\"") << "the retry's answer as the model wrote it";
  EXPECT_THAT(log.messages(), ElementsAre("Model returned nothing usable", "Retrying a declined chunk unquoted"));
}

TEST_F(FoundationModelsCorrectorTest, CancellingARunWaitsForTheCappedCallThenStopsBeforeTheNextChunk) {
  model->replyWith(u"See you tomorrow.", 2s);
  auto task = platform::spawn(io.get_executor(), corrector->correct(u"See you tomorow.\nBring teh notes.", {}));
  // Gets the first request on its way; cancelled any earlier, the run would have no call to wait
  // for.
  platform::testing::runReady(io);
  task.cancel();
  platform::testing::runReady(io);
  clock.advance(1s);
  platform::testing::runReady(io);
  EXPECT_FALSE(task.isFinished()) << "the capped call is not interrupted";
  // Brings the clock to the 2 s the reply needs. The run then finds itself cancelled, so the
  // second chunk is never asked about and no outcome is stored.
  clock.advance(1s);
  EXPECT_THROW(platform::testing::valueOf(io, task), platform::Cancelled);
  EXPECT_EQ(model->requests().size(), 1u);
  EXPECT_EQ(run(corrector->outcome()), CorrectionOutcome{});
}

}  // namespace
}  // namespace quellmar
