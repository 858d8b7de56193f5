/*
 * Drives LanguageModelSession through a scripted model and a clock moved by hand, so that no real
 * model or waiting is involved. A test queues replies or failures on the fake, starts the ask()
 * coroutine on the io_context and polls until nothing is ready. ask() writes the end of the call
 * into an Outcome, which the test compares along with the requests the fake recorded. The last
 * test asks SystemLanguageModel for its availability directly.
 */
#include "platform/systemmodel/LanguageModelSession.h"

#include "platform/concurrency/Cancelled.h"
#include "platform/concurrency/Task.h"
#include "platform/concurrency/fake/TestClock.h"
#include "platform/systemmodel/GenerationError.h"
#include "platform/systemmodel/fake/ScriptedOnDeviceModel.h"

#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quellmar::platform {
namespace {

using namespace std::chrono_literals;

// The reply type handed to generating<Fixed>. Both functions have to use the same property name,
// because the content is looked up by the name the schema declares.
struct Fixed {
  std::u16string value;
  static GenerationSchema generationSchema() { return {std::nullopt, {{"value", "The fixed value."}}}; }
  static Fixed fromGeneratedContent(const GeneratedContent& content) { return {content.string("value")}; }
};

const GenerationOptions greedy{GenerationOptions::SamplingMode::greedy, std::nullopt, std::nullopt};

// How one call ended: its reply, or its error.
struct Outcome {
  // Stays empty, like the other two fields, as long as the call is still waiting.
  std::optional<std::u16string> reply;
  std::string error;
  bool cancelled = false;
};

// The texts and the model are taken by value, so the coroutine owns them across its suspensions.
// The outcome is a reference and has to outlive the coroutine.
asio::awaitable<void> ask(SystemLanguageModel model, std::u16string instructions, std::u16string prompt,
                          Outcome& outcome) {
  try {
    const LanguageModelSession session(std::move(model), std::move(instructions));
    const auto response =
        co_await session.respond(std::move(prompt), generating<Fixed>, IncludeSchemaInPrompt::yes, greedy);
    outcome.reply = response.content.value;
  } catch (const Cancelled&) {
    outcome.cancelled = true;
  } catch (const GenerationError& error) {
    outcome.error = error.description();
  }
}

class LanguageModelSessionTest : public ::testing::Test {
 protected:
  // Suits only replies without a delay: the outcome is a local, and a coroutine still suspended on
  // return would keep a reference to it.
  Outcome call(std::u16string instructions, std::u16string prompt) {
    Outcome outcome;
    spawn(io.get_executor(), ask(model, std::move(instructions), std::move(prompt), outcome));
    run();
    return outcome;
  }
  // poll() runs what is ready and returns without blocking. An io_context that has run out of work
  // counts as stopped, and a later poll() would do nothing without the restart().
  void run() {
    io.restart();
    io.poll();
  }

  // The order of these members matters: the fake is built on the clock, and the model on the fake.
  asio::io_context io;
  TestClock clock;
  std::shared_ptr<ScriptedOnDeviceModel> fake = std::make_shared<ScriptedOnDeviceModel>(clock);
  SystemLanguageModel model{fake, SystemLanguageModel::UseCase::general,
                            SystemLanguageModel::Guardrails::permissiveContentTransformations};
};

TEST_F(LanguageModelSessionTest, SendsEverythingOfTheCallAndDecodesTheReply) {
  fake->replyWith(u"the meeting");
  const auto outcome = call(u"Fix typos.", u"«teh meeting»");
  EXPECT_EQ(outcome.reply, u"the meeting");
  // An ASSERT, since the next line reads the first element.
  ASSERT_EQ(fake->requests().size(), 1u);
  EXPECT_EQ(fake->requests()[0], (GenerationRequest{SystemLanguageModel::UseCase::general,
                                                    SystemLanguageModel::Guardrails::permissiveContentTransformations,
                                                    u"Fix typos.", u"«teh meeting»", Fixed::generationSchema(),
                                                    IncludeSchemaInPrompt::yes, greedy}));
}

TEST_F(LanguageModelSessionTest, EachSessionSendsOnlyItsOwnInstructionsAndPrompt) {
  fake->replyWith(u"one");
  fake->replyWith(u"two");
  EXPECT_EQ(call(u"first instructions", u"first chunk").reply, u"one");
  EXPECT_EQ(call(u"second instructions", u"second chunk").reply, u"two");
  ASSERT_EQ(fake->requests().size(), 2u);
  // The second request holds nothing of the first call, neither its instructions nor its prompt.
  EXPECT_EQ(fake->requests()[1].instructions, u"second instructions");
  EXPECT_EQ(fake->requests()[1].prompt, u"second chunk");
}

TEST_F(LanguageModelSessionTest, ReportsFailuresOfTheModelAndOfItsOutput) {
  // This raw output reaches the session's decoding and fails there, whereas the next entry fails
  // in the model itself. With an empty description the error text is the bare kind, without a
  // colon.
  fake->produce("Sure! Here is your text.");
  fake->failWith(std::make_exception_ptr(GenerationError(GenerationErrorKind::assetsUnavailable, "")));
  EXPECT_EQ(call(u"i", u"p").error, "decodingFailure: the output is not a JSON object");
  EXPECT_EQ(call(u"i", u"p").error, "assetsUnavailable");
}

TEST_F(LanguageModelSessionTest, ADelayedReplyWaitsForTheClockAndCancellationEndsTheWait) {
  fake->replyWith(u"late", 7s);
  fake->replyWith(u"never", 7s);
  Outcome delayed, abandoned;
  spawn(io.get_executor(), ask(model, u"i", u"p", delayed));
  // Lets the coroutine reach its wait before the clock moves. The 7 seconds then count from here:
  // 6 leave it waiting, and 1 more releases it.
  run();
  clock.advance(6s);
  run();
  EXPECT_FALSE(delayed.reply);
  clock.advance(1s);
  run();
  EXPECT_EQ(delayed.reply, u"late");

  auto task = spawn(io.get_executor(), ask(model, u"i", u"p", abandoned));
  run();
  task.cancel();
  // The cancellation is seen only once the coroutine runs again. No sleeper may be left on the
  // clock afterwards, although the 7 seconds never passed.
  run();
  EXPECT_TRUE(abandoned.cancelled);
  EXPECT_EQ(clock.sleeperCount(), 0u);
}

TEST(SystemLanguageModel, ReportsTheModelsAvailability) {
  using Availability = SystemLanguageModel::Availability;
  TestClock clock;
  auto fake = std::make_shared<ScriptedOnDeviceModel>(clock);
  const SystemLanguageModel model(fake, SystemLanguageModel::UseCase::general,
                                  SystemLanguageModel::Guardrails::permissiveContentTransformations);
  EXPECT_TRUE(model.isAvailable());
  // The model was built before these changes and still reports each one, so it asks the fake anew
  // instead of keeping an early answer.
  for (auto reason : allCases<Availability::UnavailableReason>()) {
    fake->setAvailability(Availability::unavailable(reason));
    EXPECT_FALSE(model.isAvailable());
    EXPECT_EQ(model.availability().unavailableReason, reason);
  }
  EXPECT_EQ(rawValue(Availability::UnavailableReason::appleIntelligenceNotEnabled), "appleIntelligenceNotEnabled");
  EXPECT_EQ(fromRawValue<Availability::UnavailableReason>("modelNotReady"), Availability::UnavailableReason::modelNotReady);
}

}  // namespace
}  // namespace quellmar::platform
