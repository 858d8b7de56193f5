// The accessible peer answering every call at once: a field like a
// toolkit's, read and written as one.
#include "PeerFields.h"

#include "platform/text/Utf.h"

namespace quellmar::desktop::testing {
namespace {

TEST_F(PeerFields, IsReadAndWrittenLikeAToolkitsField) {
  auto peer = startPeer({u"Teh cat sat on teh mat.\nSecond line", FieldKind::view});
  ASSERT_TRUE(peer);
  ASSERT_TRUE(peer->select(3, 3));
  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();
  EXPECT_EQ(text::toUtf8(target->text), "Teh cat sat on teh mat.\nSecond line");
  EXPECT_EQ(target->caret, 3);
  EXPECT_FALSE(target->rects.empty());

  // Both ranges count in the text as it was read, so the second "teh" is at 15 whether or not the
  // first edit has gone in. The full text passed along must be what those two edits make of the
  // field, second line included.
  TextTarget::WriteRequest request{{{{0, 3}, u"The"}, {{15, 3}, u"the"}}, target->element, target->rawValue, false,
                                   target->range, u"The cat sat on the mat.\nSecond line", false};
  auto written = await(TextTarget::write(*access_, std::move(request)));
  ASSERT_TRUE(written) << written.error().description();
  EXPECT_EQ(*written, TextWriteMethod::edits);
  const auto state = peer->state();
  ASSERT_TRUE(state);
  EXPECT_EQ(text::toUtf8(state->text), "The cat sat on the mat.\nSecond line");
  EXPECT_EQ(state->selectionStart, state->selectionEnd) << "nothing is left selected";
  const auto calls = peer->calls();
  ASSERT_TRUE(calls);
  // One deletion and one insertion for each of the two edits shows that the field was never
  // replaced whole. A call the peer never received has no entry, and at() would then throw and
  // fail the test.
  EXPECT_EQ(calls->at("DeleteText"), 2);
  EXPECT_EQ(calls->at("InsertText"), 2);
}

}  // namespace
}  // namespace quellmar::desktop::testing
