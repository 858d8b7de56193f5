// The executable as a user starts it, in a headless Wayland desktop
// (tests/support/wayland-session): `quellmar --correct` corrects the
// focused field of a native GTK 3 or Qt application exactly, follows the
// application in front, and `quellmar --undo` puts the field back.
#include "WaylandDesktop.h"
#include "WaylandSession.h"

namespace quellmar {
namespace {

using namespace testing;

class WaylandCorrection : public WaylandDesktop, public ::testing::WithParamInterface<Toolkit> {};

TEST_P(WaylandCorrection, CorrectsTheFocusedFieldExactlyAndUndoPutsItBack) {
  const auto host = startHost(GetParam());
  ASSERT_TRUE(host);
  typeAtEnd(*host, "see you tomorow", u"see you tomorow");

  ASSERT_EQ(quellmarWith("--correct"), 0);
  EXPECT_TRUE(fieldShows(*host, u"see you tomorrow", 16)) << describe(*host);
  saveScreenshot(std::string("corrected-") + toolkitName(GetParam()));
  waitOutTheRun();

  // One character deleted: the caret where it was, after the restored text.
  ASSERT_EQ(quellmarWith("--undo"), 0);
  EXPECT_TRUE(fieldShows(*host, u"see you tomorow", 13)) << describe(*host);
  waitOutTheRun();
}

INSTANTIATE_TEST_SUITE_P(Toolkits, WaylandCorrection, ::testing::Values(Toolkit::gtk3, Toolkit::qt),
                         [](const auto& info) { return std::string(toolkitName(info.param)); });

// Two applications with a field each: the one the compositor puts in front
// is corrected, the other is left as it is.
TEST_F(WaylandDesktop, CorrectsTheApplicationInFrontAndLeavesTheOtherAlone) {
  const auto gtk = startHost(Toolkit::gtk3);
  ASSERT_TRUE(gtk);
  typeAtEnd(*gtk, "teh cat", u"teh cat");
  const auto qt = startHost(Toolkit::qt);
  ASSERT_TRUE(qt);
  typeAtEnd(*qt, "teh dog", u"teh dog");

  ASSERT_TRUE(activateWaylandWindow(gtk->pid()));
  ASSERT_EQ(quellmarWith("--correct"), 0);
  EXPECT_TRUE(fieldShows(*gtk, u"the cat", 7)) << describe(*gtk);
  EXPECT_TRUE(fieldShows(*qt, u"teh dog", 7)) << describe(*qt);

  waitOutTheRun();
  ASSERT_TRUE(activateWaylandWindow(qt->pid()));
  ASSERT_EQ(quellmarWith("--correct"), 0);
  EXPECT_TRUE(fieldShows(*qt, u"the dog", 7)) << describe(*qt);
  EXPECT_TRUE(fieldShows(*gtk, u"the cat", 7)) << describe(*gtk);
  waitOutTheRun();
}

}  // namespace
}  // namespace quellmar
