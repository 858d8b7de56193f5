// A host that stops answering costs one messaging timeout per operation
// and is never said to have changed its field, and a field changed under
// the correction is never overwritten.
#include "DesktopFields.h"

#include <QElapsedTimer>

namespace quellmar::desktop::testing {
namespace {

// More than one timeout, less than two: the first call that times out
// ends the application's part in the operation.
constexpr auto oneTimeoutAtMost = platform::Accessibility::messagingTimeout * 2;

TEST_F(DesktopFields, FrozenOrStoppedHostsCostOneTimeout) {
  auto host = startHost({Toolkit::gtk3, FieldKind::view, u"Frozen fiedl"});
  ASSERT_TRUE(host);
  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();

  host->freeze(3s);
  QElapsedTimer elapsed;
  elapsed.start();
  auto frozen = resolve();
  ASSERT_FALSE(frozen);
  EXPECT_EQ(frozen.error().kind(), TextTargetErrorKind::noFocusedElement) << frozen.error().description();
  EXPECT_EQ(frozen.error().message(), "That app did not answer, so Quellmar could not read its text.");
  // Qt's coarse timers may end a wait a little early.
  EXPECT_GE(elapsed.elapsed(), platform::Accessibility::messagingTimeout.count() * 9 / 10) << "the host was frozen";
  EXPECT_LT(elapsed.elapsed(), oneTimeoutAtMost.count());

  host->suspend();
  elapsed.restart();
  TextTarget::WriteRequest request{{{{7, 5}, u"field"}}, target->element, target->rawValue, false,
                                   target->range, u"Frozen field", false};
  auto written = await(TextTarget::write(*access_, request));
  host->resume();
  ASSERT_FALSE(written);
  // Not answering is no change of the field's: it is left alone as it was.
  EXPECT_EQ(written.error().kind(), TextWriteErrorKind::timedOut);
  EXPECT_LT(elapsed.elapsed(), oneTimeoutAtMost.count());
  EXPECT_TRUE(keys_.pressed().empty());
}

TEST_F(DesktopFields, LeavesAFieldTypedInSinceTheReadAlone) {
  auto host = startHost({Toolkit::qt, FieldKind::view, u"Typed fiedl"});
  ASSERT_TRUE(host);
  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();
  ASSERT_TRUE(host->setText(u"Typed fiedl, and more"));

  TextTarget::WriteRequest request{{{{6, 5}, u"field"}}, target->element, target->rawValue, false,
                                   target->range, u"Typed field", false};
  auto written = await(TextTarget::write(*access_, request));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind(), TextWriteErrorKind::diverged);
  const auto state = host->state();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->text, u"Typed fiedl, and more");
}

}  // namespace
}  // namespace quellmar::desktop::testing
