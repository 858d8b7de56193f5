// Runs against an application that answers the accessibility calls late:
// the run ends within its time with a message, the field whole or as it
// was, and the next correction in another application is not held up. And
// Escape during a write that takes its time.
#include <gtest/gtest.h>

#include "AccessiblePeer.h"
#include "CorrectionDesktop.h"

namespace quellmar::testing {
namespace {

const std::u16string typed = u"The meeting is tomorow and teh room is booked.";
const std::u16string corrected = u"The meeting is tomorrow and the room is booked.";

std::u16string lines(const std::u16string& line, int count) {
  std::u16string text;
  for (int index = 0; index < count; ++index) text += (index > 0 ? u"\n" : u"") + line;
  return text;
}

class SlowApplicationRun : public CorrectionDesktop {
 protected:
  std::unique_ptr<AccessiblePeer> startPeer(const std::u16string& text, FieldKind kind) {
    auto peer = AccessiblePeer::start({text, kind});
    EXPECT_TRUE(peer) << peer.error();
    if (!peer) return nullptr;
    const auto end = static_cast<std::int64_t>(text.size());
    EXPECT_TRUE((*peer)->select(end, end));
    return std::move(*peer);
  }

  // A correction in a plain GTK 3 entry, which must be done within `limit`.
  void expectAnEntryCorrectedWithin(std::chrono::milliseconds limit) {
    const auto host = startField();
    ASSERT_TRUE(host);
    type(typed);
    ASSERT_EQ(settledText(*host, typed), typed);
    const int before = runsEnded;
    pressShortcut();
    const bool done = waitUntil(
        [&] {
          const auto state = host->state();
          return state && state->text == corrected;
        },
        limit);
    EXPECT_TRUE(done) << "not corrected within " << limit.count() << " ms";
    EXPECT_TRUE(waitUntil([&] { return runsEnded > before; })) << "the run never ended";
  }
};

// Every call answered after 1.4 s, each within the call's own limit: the
// run stops once its calls took their time in all, and says why.
TEST_F(SlowApplicationRun, AnApplicationAnsweringEveryCallLateEndsTheRunAndTheNextWorks) {
  launch();
  auto peer = startPeer(typed, FieldKind::entry);
  ASSERT_TRUE(peer);
  ASSERT_TRUE(peer->answer("* late 1400"));
  correctWith(pressShortcut);
  const auto message = model->engine().lastMessage().get();
  ASSERT_TRUE(message) << "the run ended without a word";
  EXPECT_TRUE(message->starts_with(u"Quellmar stopped because that app took too long to answer"))
      << text::toUtf8(*message);
  ASSERT_TRUE(peer->answerNormally());
  const auto state = peer->state();
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->text == typed || state->text == corrected) << text::toUtf8(state->text);

  expectAnEntryCorrectedWithin(10s);
}

// The write's first deletion answered late: the field gets its text back,
// the caret where it was, and the run says the field was left as it was.
TEST_F(SlowApplicationRun, ALateDeletionLeavesTheFieldAsItWasWithAMessage) {
  launch();
  auto peer = startPeer(typed, FieldKind::entry);
  ASSERT_TRUE(peer);
  ASSERT_TRUE(peer->answer("DeleteText late 1700 times=1"));
  correctWith(pressShortcut);
  EXPECT_EQ(model->engine().lastMessage().get(),
            u"Quellmar stopped because that app took too long to answer, and left the field as it was.");
  const auto state = peer->state();
  ASSERT_TRUE(state);
  EXPECT_EQ(text::toUtf8(state->text), text::toUtf8(typed));
  const auto end = static_cast<std::int64_t>(typed.size());
  EXPECT_EQ(state->selectionStart, end);
  EXPECT_EQ(state->selectionEnd, end);
  EXPECT_FALSE(model->engine().canRevert().get());

  expectAnEntryCorrectedWithin(10s);
}

// Escape once the first of many edits is in: the write goes to its end, and
// the run says the cancel came too late and that Undo reverts it; Undo does.
TEST_F(SlowApplicationRun, EscapeDuringTheWriteLetsItFinishAndSaysSo) {
  launch();
  const auto text = lines(typed, 10);
  auto peer = startPeer(text, FieldKind::view);
  ASSERT_TRUE(peer);
  // Each insertion takes the application 200 ms.
  ASSERT_TRUE(peer->answer("InsertText busy 200"));
  const int before = runsEnded;
  pressShortcut();
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto calls = peer->calls();
        return calls && calls->contains("InsertText");
      },
      30s))
      << "the write never began";
  pressEscape();
  ASSERT_TRUE(waitUntil([&] { return runsEnded > before; }, 60s)) << "the run never ended";
  EXPECT_TRUE(logged("Cancelled by Escape"));
  const auto state = peer->state();
  ASSERT_TRUE(state);
  EXPECT_EQ(text::toUtf8(state->text), text::toUtf8(lines(corrected, 10))) << "never half corrected";
  EXPECT_EQ(model->engine().lastMessage().get(),
            u"Too late to cancel: the correction was already being written. Undo reverts it.");
  ASSERT_TRUE(model->engine().canRevert().get());
  peer->answerNormally();
  revert();
  const auto undone = peer->state();
  ASSERT_TRUE(undone);
  EXPECT_EQ(text::toUtf8(undone->text), text::toUtf8(text));
}

}  // namespace
}  // namespace quellmar::testing
