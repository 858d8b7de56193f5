// A field of thousands of lines: the overlay's rectangles cost a few
// calls, sent in bounded batches, before the write and after it, however
// long the field is; an application slow to answer each call gets no
// burst of thousands.
#include "PeerFields.h"

#include "platform/text/Utf.h"

#include <map>
#include <string>

namespace quellmar::desktop::testing {
namespace {

int total(const std::map<std::string, int>& calls) {
  int sum = 0;
  for (const auto& [name, count] : calls)
    if (name != "unanswered-at-most") sum += count;
  return sum;
}

// The most calls that waited for their answers at one time.
int burst(const std::map<std::string, int>& calls) {
  const auto found = calls.find("unanswered-at-most");
  return found == calls.end() ? 0 : found->second;
}

std::string listed(const std::map<std::string, int>& calls) {
  std::string text;
  for (const auto& [name, count] : calls) text += name + "=" + std::to_string(count) + " ";
  return text;
}

class ManyLines : public PeerFields {
 protected:
  // Calls and the biggest burst of what `body` asks of `peer`, every call
  // answered 20 ms late so that those sent together wait together.
  template <class Body>
  std::map<std::string, int> callsOf(AccessiblePeer& peer, Body body) {
    EXPECT_TRUE(peer.answer("* late 20"));
    EXPECT_TRUE(peer.forgetCalls());
    body();
    EXPECT_TRUE(peer.answerNormally());
    const auto calls = peer.calls();
    EXPECT_TRUE(calls);
    return calls.value_or(std::map<std::string, int>{});
  }
};

// 8,000 one-character lines: the scanning overlay covers the field's frame
// without a call per line, and the write with its settled pulse asks about
// the changed line alone.
TEST_F(ManyLines, AFieldOfThousandsOfLinesCostsAFewCallsBeforeAndAfterTheWrite) {
  const auto text = u"teh\n" + std::u16string(7996, u'\n');
  auto peer = startPeer({text, FieldKind::view});
  ASSERT_TRUE(peer);
  ASSERT_TRUE(peer->select(0, 0));
  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();

  std::vector<Rect> rects;
  const auto tracing = callsOf(*peer, [&] {
    const auto session = access_->session();
    rects = await(TextTarget::traceRects(*session, target->element, target->range, target->text));
  });
  ASSERT_EQ(rects.size(), 1u) << "the field's frame";
  EXPECT_LE(total(tracing), 25) << listed(tracing);

  const std::vector<FieldEdit> edits{{{0, 3}, u"the"}};
  std::expected<TextWriteMethod, TextWriteError> written = unexpectedCase(TextWriteErrorKind::ineffective);
  std::vector<Rect> pulse;
  const auto writing = callsOf(*peer, [&] {
    TextTarget::WriteRequest request{edits, target->element, target->rawValue, false, target->range,
                                     u"the" + text.substr(3), false};
    written = await(TextTarget::write(*access_, std::move(request)));
    const auto session = access_->session();
    pulse = await(TextTarget::settledRects(*session, target->element, edits));
  });
  ASSERT_TRUE(written) << written.error().description();
  EXPECT_EQ(*written, TextWriteMethod::edits);
  EXPECT_EQ(pulse.size(), 1u) << "the changed word";
  EXPECT_LE(total(writing), 60) << listed(writing);
  EXPECT_LE(burst(writing), 4) << listed(writing);
  const auto state = peer->state();
  ASSERT_TRUE(state);
  EXPECT_EQ(text::toUtf8(state->text.substr(0, 4)), "the\n");
  EXPECT_EQ(state->text.size(), text.size());
}

// Sixty lines corrected at once: the pulse shows no more lines than the
// overlay traces, those inside the field, asked in batches no bigger.
TEST_F(ManyLines, ThePulseOfManyChangedLinesIsBounded) {
  std::u16string text;
  std::vector<FieldEdit> edits;
  std::u16string corrected;
  for (int line = 0; line < 60; ++line) {
    edits.push_back({{static_cast<std::int64_t>(text.size()), 3}, u"the"});
    text += u"teh\n";
    corrected += u"the\n";
  }
  auto peer = startPeer({text, FieldKind::view});
  ASSERT_TRUE(peer);
  ASSERT_TRUE(peer->setText(corrected));
  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();
  std::vector<Rect> pulse;
  const auto calls = callsOf(*peer, [&] {
    const auto session = access_->session();
    pulse = await(TextTarget::settledRects(*session, target->element, edits));
  });
  // As many as fit in the field, never more than the overlay traces.
  EXPECT_GT(pulse.size(), 10u);
  EXPECT_LE(pulse.size(), static_cast<std::size_t>(TextTarget::maximumLines));
  EXPECT_LE(burst(calls), TextTarget::maximumLines + 1) << listed(calls);
  EXPECT_LE(total(calls), 4 * TextTarget::maximumLines + 10) << listed(calls);
}

}  // namespace
}  // namespace quellmar::desktop::testing
