/*
 * Checks how correctInChunks asks a model about a text chunk by chunk and turns the replies into
 * edits, notes and languages. run() spawns start() on the fixture's io_context and drives it to a
 * result; start() gives the loop a callback that ends in ask(), which records the call, awaits
 * duringCall and then takes the next of replies. Tests therefore set replies, settings, detector
 * and duringCall before the run and read calls, result and log after it. That state lasts for the
 * whole test, so one that runs the loop more than once must refill or clear what it relies on.
 */
#include "pipeline/ChunkLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <asio/io_context.hpp>

#include <deque>

#include "pipeline/CorrectionNotePrinting.h"
#include "InstalledDictionaries.h"
#include "platform/concurrency/Drive.h"
#include "pipeline/TextEditPrinting.h"
#include "platform/concurrency/Cancelled.h"
#include "platform/concurrency/fake/TestClock.h"
#include "platform/log/fake/LogCapture.h"
#include "platform/text/Utf.h"

namespace quellmar {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using Kind = CorrectionRefusal::Kind;

struct ModelCall {
  std::u16string chunk;
  CorrectionLanguage language;
  bool startsText;
  friend bool operator==(const ModelCall&, const ModelCall&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ModelCall; a failed match then shows the chunk as UTF-8.
void PrintTo(const ModelCall& call, std::ostream* os) {
  *os << "{\"" << text::toUtf8(call.chunk) << "\", " << rawValue(call.language) << ", " << call.startsText << "}";
}

// A note without a refusal stands for an accepted edit. With one, `before` is the whole chunk when
// the chunk was refused, or just the edit's words when a single edit was; `after` is empty when
// there was no reply to show.
CorrectionNote note(std::u16string before, std::optional<std::u16string> after,
                    std::optional<CorrectionRefusal> refusal = std::nullopt) {
  return {.before = std::move(before), .after = std::move(after), .refusal = refusal};
}

// The loop on the installed dictionaries, with a model call that answers
// from a script and records what it was asked.
class ChunkLoop : public testing::Test {
 protected:
  ChunkLoopResult run(std::u16string text, bool appliesGuardrail = true,
                      std::optional<CorrectionDeadline> deadline = std::nullopt) {
    auto task = platform::spawn(io.get_executor(), start(std::move(text), appliesGuardrail, deadline));
    return platform::testing::valueOf(io, task);
  }

  asio::awaitable<ChunkLoopResult> start(std::u16string text, bool appliesGuardrail,
                                         std::optional<CorrectionDeadline> deadline) {
    return correctInChunks(std::move(text), settings, detector, appliesGuardrail, deadline,
                           [this](std::u16string chunk, CorrectionLanguage language, bool startsText) {
                             return ask(std::move(chunk), language, startsText);
                           });
  }

  asio::awaitable<std::optional<std::u16string>> ask(std::u16string chunk, CorrectionLanguage language,
                                                     bool startsText) {
    // Recorded before anything is awaited, so a call that throws or is still waiting already
    // counts in `calls`.
    calls.push_back({chunk, language, startsText});
    // The closure of a lambda coroutine must outlive its suspended frame. It lives in the member,
    // so duringCall must not be reassigned while a call is waiting.
    if (duringCall) co_await duringCall();
    // An exhausted script echoes the chunk, which yields no edits; a scripted std::nullopt is
    // different and means that the model gave no reply.
    if (replies.empty()) co_return chunk;
    auto reply = std::move(replies.front());
    replies.pop_front();
    co_return reply;
  }

  std::vector<std::string> loopLines() const {
    std::vector<std::string> lines;
    // Lines about single rejected or cut-off edits are left out, so that tests of the loop's own
    // lines don't depend on how each edit was judged.
    for (const auto& message : log.messages())
      if (!message.starts_with("Rejected") && !message.starts_with("Cut off")) lines.push_back(message);
    return lines;
  }

  test::InstalledDictionaries dictionaries;
  platform::LogCapture log;
  platform::TestClock clock;
  // Declared after the clock, the log and the dictionaries, so that it is destroyed before them,
  // along with the handlers still queued in it.
  asio::io_context io;

  LanguageSettingsMap settings;
  LanguageDetector detector{.enabled = {CorrectionLanguage::english}};
  // Replies in order; a call past the script answers its chunk unchanged.
  std::deque<std::optional<std::u16string>> replies;
  // Awaited inside every call before it answers.
  std::function<asio::awaitable<void>()> duringCall;
  std::vector<ModelCall> calls;
};

TEST_F(ChunkLoop, AnEmptyTextFindsNothing) {
  const auto result = run(u"");
  EXPECT_THAT(result.edits, IsEmpty());
  EXPECT_EQ(result.outcome, CorrectionOutcome{});
  EXPECT_THAT(calls, IsEmpty());
  // Compares the unfiltered log: even with nothing to ask, the closing line is written, and no
  // other.
  EXPECT_THAT(log.messages(), ElementsAre("Found 0 edits"));
}

TEST_F(ChunkLoop, ChunksWithoutLettersOutsideProtectedTextAreNeverSent) {
  const auto result = run(u"2024-05-01, 10:30!\n`let x = 1`\n  https://example.com/docs  \n#launch @team\nok then");
  // startsText is false although this is the first call made: it tells where the chunk stands in
  // the text, not the order of the calls. The four lines before it hold only digits, code, an
  // address and tags, and leave no note either.
  EXPECT_THAT(calls, ElementsAre(ModelCall{u"ok then", CorrectionLanguage::english, false}));
  EXPECT_THAT(result.outcome.notes, IsEmpty());
  EXPECT_THAT(result.outcome.languages, ElementsAre(CorrectionLanguage::english));
}

TEST_F(ChunkLoop, EditsOfALaterChunkAreRangesOfTheWholeText) {
  const std::u16string text = u"First line here.\nSecond line here.\nThird is teh last.";
  replies = {std::nullopt, u"Second line here.", u"Third is the last."};
  // The first chunk declines, the second is unchanged: neither leaves an edit.
  const auto result = run(text);
  // The first two lines take 17 and 18 characters with their line breaks, and "teh" stands 9 into
  // the third chunk, so the edit must be {44, 47} and not {9, 12}.
  const std::size_t start = text.find(u"teh");
  ASSERT_THAT(result.edits, ElementsAre(TextEdit{{start, start + 3}, u"teh", u"the"}));
  EXPECT_EQ(TextEdit::apply(result.edits, text), u"First line here.\nSecond line here.\nThird is the last.");
  EXPECT_THAT(result.outcome.notes, ElementsAre(note(u"First line here.", std::nullopt, Kind::modelDeclined),
                                                note(u"teh", u"the")));
  EXPECT_THAT(calls, ElementsAre(ModelCall{u"First line here.", CorrectionLanguage::english, true},
                                 ModelCall{u"Second line here.", CorrectionLanguage::english, false},
                                 ModelCall{u"Third is teh last.", CorrectionLanguage::english, false}));
  EXPECT_THAT(loopLines(), ElementsAre("Found 1 edits"));
}

// The address goes out as ZQX0 so that the model can't alter it. The marker must come back exactly
// once, in either case; when it is missing or doubled, or there is no reply at all, the chunk is
// sent again as written. A second failure is final and is noted as declined.
TEST_F(ChunkLoop, AReplyThatLosesAMarkerIsAskedForOnceMoreWithoutMarkers) {
  const std::u16string chunk = u"see teh notes at https://example.com/a today";
  const std::u16string masked = u"see teh notes at ZQX0 today";
  struct Case {
    const char* name;
    std::deque<std::optional<std::u16string>> replies;
    std::vector<ModelCall> calls;
    std::vector<TextEdit> edits;
    std::vector<CorrectionNote> notes;
    std::vector<std::string> lines;
  };
  const ModelCall maskedCall{masked, CorrectionLanguage::english, true};
  const ModelCall plainCall{chunk, CorrectionLanguage::english, true};
  const std::vector<std::string> retried = {"A marker did not survive, asking again without them", "Found 0 edits"};
  const Case cases[] = {
      {"marker dropped, then none",
       {u"see the notes at today", std::nullopt},
       {maskedCall, plainCall},
       {},
       {note(chunk, std::nullopt, Kind::modelDeclined)},
       retried},
      {"marker repeated, then none",
       {u"see the notes at ZQX0 ZQX0 today", std::nullopt},
       {maskedCall, plainCall},
       {},
       {note(chunk, std::nullopt, Kind::modelDeclined)},
       retried},
      {"none, then a plain reply",
       {std::nullopt, u"see the notes at https://example.com/a today"},
       {maskedCall, plainCall},
       {TextEdit{{4, 7}, u"teh", u"the"}},
       {note(u"teh", u"the")},
       {"A marker did not survive, asking again without them", "Found 1 edits"}},
      {"marker kept",
       {u"see the notes at zqx0 today"},
       {maskedCall},
       {TextEdit{{4, 7}, u"teh", u"the"}},
       {note(u"teh", u"the")},
       {"Found 1 edits"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    replies = c.replies;
    // `calls` grows over the whole test, so without this the second case would also see the calls
    // of the first.
    calls.clear();
    // Made anew in each case so that it holds this run's lines alone, which are compared in full
    // and in order.
    platform::LogCapture lines;
    const auto result = run(chunk);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(result.edits, c.edits);
    EXPECT_EQ(result.outcome.notes, c.notes);
    EXPECT_EQ(lines.messages(), c.lines);
  }
}

// The text's own ZQX0 would be confused with a marker, so the address gets ZQXX0 instead. The
// literal ZQX0 stays as it is, and since the marker survives, one call is enough.
TEST_F(ChunkLoop, AChunkThatHoldsAMarkerAlreadyIsAskedOnceWithMarkersOfItsOwn) {
  const std::u16string chunk = u"see teh ZQX0 notes at https://example.com/a today";
  replies = {u"see the ZQX0 notes at ZQXX0 today"};
  const auto result = run(chunk);
  EXPECT_THAT(calls, ElementsAre(ModelCall{u"see teh ZQX0 notes at ZQXX0 today", CorrectionLanguage::english, true}));
  EXPECT_THAT(result.edits, ElementsAre(TextEdit{{4, 7}, u"teh", u"the"}));
}

// With nothing masked, a second call would send the very same chunk, so a missing reply is final
// at once. The language still counts as read, although nothing was corrected.
TEST_F(ChunkLoop, NoReplyForAChunkWithoutProtectedTextIsDeclinedWithoutASecondCall) {
  replies = {std::nullopt};
  const auto result = run(u"see you tomorow");
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_THAT(result.outcome.notes, ElementsAre(note(u"see you tomorow", std::nullopt, Kind::modelDeclined)));
  EXPECT_THAT(result.outcome.languages, ElementsAre(CorrectionLanguage::english));
  EXPECT_THAT(loopLines(), ElementsAre("Found 0 edits"));
}

TEST_F(ChunkLoop, ADeadlinePassingDuringTheFirstChunkLeavesTheRestWithOneNote) {
  replies = {u"See you tomorrow."};
  duringCall = [this]() -> asio::awaitable<void> {
    // The time runs out while the first call is under way. Its reply is still used, the loop stops
    // before the second chunk, and only that chunk gets a note; the third is left without one.
    clock.advance(21s);
    co_return;
  };
  const auto result = run(u"See you tomorow.\nThe second line.\nThe third line.", true,
                          CorrectionDeadline::startingNow(clock));
  EXPECT_EQ(calls.size(), 1u);
  // The edit spans the word with its full stop: "See you " takes 8 characters and "tomorow."
  // another 8, hence {8, 16}.
  EXPECT_THAT(result.edits, ElementsAre(TextEdit{{8, 16}, u"tomorow.", u"tomorrow."}));
  EXPECT_THAT(result.outcome.notes, ElementsAre(note(u"tomorow.", u"tomorrow."),
                                                note(u"The second line.", std::nullopt, Kind::outOfTime)));
  EXPECT_THAT(loopLines(), ElementsAre("Out of time, leaving the rest of the field alone", "Found 1 edits"));
}

TEST_F(ChunkLoop, ADeadlineThatHasPassedAllowsNoSecondTry) {
  replies = {std::nullopt};
  duringCall = [this]() -> asio::awaitable<void> {
    // Exactly 20 s already counts as passed. The chunk holds an address, so without the deadline
    // the missing reply would bring a second call without markers.
    clock.advance(20s);
    co_return;
  };
  const auto result = run(u"see teh notes at https://example.com/a", true, CorrectionDeadline::startingNow(clock));
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_THAT(result.outcome.notes,
              ElementsAre(note(u"see teh notes at https://example.com/a", std::nullopt, Kind::modelDeclined)));
}

TEST_F(ChunkLoop, CancellingBetweenChunksThrowsAndReturnsNothing) {
  // The first call waits for the clock in a task of its own, which the
  // cancellation does not reach.
  duringCall = [this]() -> asio::awaitable<void> {
    auto executor = co_await asio::this_coro::executor;
    auto waiting = platform::spawn(executor, clock.sleepFor(1s));
    co_await waiting.value();
  };
  replies = {u"See you tomorrow."};
  auto task = platform::spawn(io.get_executor(), start(u"See you tomorow.\nThe second line.", true, std::nullopt));
  // Runs only what is ready, which leaves the first call waiting for the clock. valueOf would try
  // to drive the task to its end, so it has to wait until the clock has moved.
  platform::testing::runReady(io);
  ASSERT_EQ(calls.size(), 1u);
  task.cancel();
  platform::testing::runReady(io);
  EXPECT_FALSE(task.isFinished()) << "the call under way is not interrupted";
  // Lets the first call answer. The loop then notices the cancellation and throws instead of using
  // the reply or asking about the second line, so no closing line is logged either.
  clock.advance(1s);
  EXPECT_THROW(platform::testing::valueOf(io, task), platform::Cancelled);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_THAT(loopLines(), IsEmpty());
}

// Only English is enabled in the fixture, yet the detector can still name German. The chunk is
// skipped without a call, its note carries the language, and German stays out of the outcome's
// languages.
TEST_F(ChunkLoop, AChunkReadAsALanguageThatIsOffIsSkippedWithANote) {
  const std::u16string german = u"Wir treffen uns morgen früh im Büro und besprechen die Pläne.";
  const auto result = run(u"See you at the office tomorrow morning.\n" + german);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_THAT(result.outcome.notes, ElementsAre(note(german, std::nullopt,
                                                     CorrectionRefusal::languageNotCorrected(CorrectionLanguage::german))));
  EXPECT_THAT(result.outcome.languages, ElementsAre(CorrectionLanguage::english));
  EXPECT_THAT(loopLines(), ElementsAre("Skipped a chunk read as german, which is not enabled", "Found 0 edits"));
}

TEST_F(ChunkLoop, AReplyInAnotherLanguageIsDroppedOnlyUnderTheGuardrail) {
  detector.enabled = {CorrectionLanguage::english, CorrectionLanguage::german};
  const std::u16string chunk = u"We meet at the office tomorrow morning to talk about the plans.";
  const std::u16string reply = u"Wir treffen uns morgen früh im Büro und besprechen die Pläne.";

  replies = {reply};
  const auto guarded = run(chunk);
  EXPECT_THAT(guarded.edits, IsEmpty());
  EXPECT_THAT(guarded.outcome.notes, ElementsAre(note(chunk, reply, Kind::languageChanged)));
  // Checked before the second run, since the fixture's log keeps collecting and would then hold
  // that run's lines too.
  EXPECT_THAT(loopLines(), ElementsAre("Dropped a chunk whose language changed", "Found 0 edits"));

  // The first run took the only reply; without a new one the second would get its chunk echoed and
  // find no edits.
  replies = {reply};
  const auto unguarded = run(chunk, false);
  EXPECT_EQ(TextEdit::apply(unguarded.edits, chunk), reply);
  ASSERT_FALSE(unguarded.edits.empty());
  EXPECT_EQ(unguarded.outcome.notes.size(), unguarded.edits.size());
  for (const auto& n : unguarded.outcome.notes) EXPECT_EQ(n.refusal, std::nullopt);
}

// Capitals alone don't sink a reply: when its changed words are known, they are put back in the
// chunk's case, so TOMORROW becomes the edit "tomorow" to "tomorrow" at {8, 15}. A changed word
// that no dictionary knows drops the whole chunk, with the reply kept in the note.
TEST_F(ChunkLoop, AReplyInCapitalsKeepsItsFixesInTheChunksCaseOrIsDropped) {
  const std::u16string chunk = u"see you tomorow";
  struct Case {
    const char* name;
    std::u16string reply;
    std::vector<TextEdit> edits;
    std::vector<CorrectionNote> notes;
    std::string line;
  };
  const Case cases[] = {
      {"fixes known words", u"SEE YOU TOMORROW", {TextEdit{{8, 15}, u"tomorow", u"tomorrow"}},
       {note(u"tomorow", u"tomorrow")}, "Took the capitals off a reply and kept what it fixed"},
      {"a fix that is no word", u"SEE YOU TMRWQZX", {}, {note(chunk, u"SEE YOU TMRWQZX", Kind::shouting)},
       "Dropped a chunk the model returned in capitals"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    replies = {c.reply};
    platform::LogCapture lines;
    const auto result = run(chunk);
    EXPECT_EQ(result.edits, c.edits);
    EXPECT_EQ(result.outcome.notes, c.notes);
    EXPECT_THAT(lines.messages(), testing::Contains(c.line));
  }
}

// The comparison is strict. With "teh" left alone and "cat" made "dog", 0 accepted edits stand
// against 1 non-correction and the whole chunk is refused; with "teh" fixed as well it is 1
// against 1, so the fix stays and only "dog" is refused.
TEST_F(ChunkLoop, AChunkWithFewerAcceptedEditsThanNonCorrectionsIsARewrite) {
  struct Case {
    const char* name;
    std::u16string reply;
    std::vector<TextEdit> edits;
    std::vector<CorrectionNote> notes;
  };
  const std::u16string chunk = u"teh cat sat on the mat";
  const Case cases[] = {
      {"nothing accepted", u"teh dog sat on the mat", {},
       {note(chunk, u"teh dog sat on the mat", Kind::rewrite)}},
      {"one accepted against one", u"the dog sat on the mat",
       {TextEdit{{0, 3}, u"teh", u"the"}},
       {note(u"teh", u"the"), note(u"cat", u"dog", Kind::notACorrection)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    replies = {c.reply};
    const auto result = run(chunk);
    EXPECT_EQ(result.edits, c.edits);
    EXPECT_EQ(result.outcome.notes, c.notes);
  }
}

TEST_F(ChunkLoop, ALanguageWithoutSettingsIsReviewedAgainstItsDefaultRules) {
  RuleSet withoutTypos = defaultRules(CorrectionLanguage::english);
  withoutTypos.erase(CorrectionRule::typos);
  struct Case {
    const char* name;
    LanguageSettingsMap settings;
    std::vector<TextEdit> edits;
    std::vector<CorrectionNote> notes;
  };
  const Case cases[] = {
      {"no entry", {}, {TextEdit{{4, 8}, u"teh.", u"the."}}, {note(u"teh.", u"the.")}},
      {"typos off",
       {{CorrectionLanguage::english, LanguageSettings{.isEnabled = true, .allowedRules = withoutTypos}}},
       {},
       {note(u"teh.", u"the.", Kind::ruleTurnedOff)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings = c.settings;
    replies = {u"Fix the."};
    const auto result = run(u"Fix teh.");
    EXPECT_EQ(result.edits, c.edits);
    EXPECT_EQ(result.outcome.notes, c.notes);
  }
}

TEST_F(ChunkLoop, AnErrorOfTheModelCallEndsTheRunAtOnce) {
  duringCall = []() -> asio::awaitable<void> {
    throw std::runtime_error("model crashed");
    // Never reached, but it makes the lambda a coroutine. Without it the exception would leave the
    // plain call itself instead of coming out of the awaited task.
    co_return;
  };
  auto task = platform::spawn(io.get_executor(), start(u"See you.\nThe second line.", true, std::nullopt));
  // The exception passes through the loop unchanged and isn't turned into a refusal. The second
  // line is never asked about, and the closing line is missing.
  EXPECT_THROW(platform::testing::valueOf(io, task), std::runtime_error);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_THAT(loopLines(), IsEmpty());
}

}  // namespace
}  // namespace quellmar
