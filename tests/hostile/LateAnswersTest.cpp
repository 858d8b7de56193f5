// An application that answers a call of the write too late, or never: a
// replacement is a deletion and an insertion, and whichever of its calls
// goes unanswered, the field ends with none of the correction (and the
// write says the application took too long), never with half of one.
#include "PeerFields.h"
#include "TestCaseName.h"

#include "platform/text/Utf.h"

namespace quellmar::desktop::testing {
namespace {

const std::u16string original = u"Teh cat sat on teh mat.";
const std::u16string corrected = u"The cat sat on the mat.";

struct AnswerCase {
  const char* name;
  // How the peer answers from the write on (PeerAnswers.h); late answers
  // come after the messaging timeout of 1.5 s.
  std::string rule;
};

void PrintTo(const AnswerCase& given, std::ostream* out) { *out << given.name; }

class LateAnswers : public PeerFields, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(LateAnswers, LeaveTheWholeCorrectionOrNoneOfIt) {
  auto peer = startPeer({original, FieldKind::entry});
  ASSERT_TRUE(peer);
  const auto end = static_cast<std::int64_t>(original.size());
  ASSERT_TRUE(peer->select(end, end));
  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();
  ASSERT_TRUE(peer->answer(GetParam().rule));

  // The edits go in from the last: "teh" at 15 first, then "Teh".
  TextTarget::WriteRequest request{{{{0, 3}, u"The"}, {{15, 3}, u"the"}}, target->element, target->rawValue, false,
                                   target->range, corrected, false};
  auto written = await(TextTarget::write(*access_, std::move(request)));
  const auto state = peer->state(10s);
  ASSERT_TRUE(state) << "the peer never answered again";
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind(), TextWriteErrorKind::timedOut) << written.error().description();
  EXPECT_EQ(text::toUtf8(state->text), text::toUtf8(original));
  EXPECT_EQ(state->selectionStart, end) << "the caret stays where it was";
  EXPECT_EQ(state->selectionEnd, end) << "nothing is left selected";
  EXPECT_FALSE(logged("A field changed unexpectedly mid-write, stopping"));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, LateAnswers,
    ::testing::Values(AnswerCase{"TheFirstReadIsLost", "GetText lost times=1"},
                      AnswerCase{"ADeletionAnsweredLate", "DeleteText late 1700 times=1"},
                      AnswerCase{"ADeletionWhileTheApplicationIsBusy", "DeleteText busy 1700 times=1"},
                      AnswerCase{"ADeletionLost", "DeleteText lost times=1"},
                      AnswerCase{"AnInsertionAnsweredLate", "InsertText late 1700 times=1"},
                      AnswerCase{"AnInsertionLost", "InsertText lost times=1"},
                      AnswerCase{"AnInsertionDoneButNeverAnswered", "InsertText mute times=1"},
                      AnswerCase{"TheReadBackOfADeletionLost", "GetText lost skip=2 times=1"},
                      AnswerCase{"TheSecondEditsDeletionAnsweredLate", "DeleteText late 1700 skip=1 times=1"}),
    caseName<::testing::TestParamInfo<AnswerCase>>);

// A field whose application answers again only after the write gave up
// on it leaves the write unable to tell what the field holds: it says so,
// and never calls it a change of the field's.
TEST_F(PeerFields, AnApplicationThatStopsAnsweringMidWriteIsSaidToHaveStopped) {
  auto peer = startPeer({original, FieldKind::entry});
  ASSERT_TRUE(peer);
  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();
  // The insertion and everything after it wait 5 s, longer than the write
  // waits to put the field back.
  ASSERT_TRUE(peer->answer("InsertText busy 5000 times=1"));
  TextTarget::WriteRequest request{{{{15, 3}, u"the"}}, target->element, target->rawValue, false, target->range,
                                   u"Teh cat sat on the mat.", false};
  auto written = await(TextTarget::write(*access_, std::move(request)));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind(), TextWriteErrorKind::partlyWritten) << written.error().description();
  const auto state = peer->state(10s);
  ASSERT_TRUE(state);
  EXPECT_EQ(text::toUtf8(state->text), "Teh cat sat on the mat.") << "the late insertion landed after all";
}

}  // namespace
}  // namespace quellmar::desktop::testing
