/*
 * Checks which sentence, if any, explains that a correction cannot be pasted in a given session.
 * Each row builds a set of session capabilities, mostly by letting the real decision run over
 * made-up desktop facts, and compares the reason with the expected text. A session that can serve
 * both halves of the paste gives no reason.
 */
#include "app/DesktopNotes.h"

#include <gtest/gtest.h>

#include "support/ProbedSessions.h"

namespace quellmar {
namespace {

using platform::Capability;
using platform::SessionCapabilities;
using platform::SessionFacts;
using platform::SessionType;
namespace globals = platform::wayland_globals;

// The paste needs both the paste keys and the clipboard: the reason is that
// of the first one the session cannot serve, or none.
TEST(PasteUnavailableReason, IsThatOfTheFirstMissingHalfOfThePaste) {
  // Takes one global away from a complete sway session and decides again, so the missing
  // capability and its reason come from the decision itself and not from the test.
  const auto swayWithout = [](std::string_view global) {
    auto facts = testing::swayWithEverything();
    facts.waylandGlobals.erase(std::string(global));
    return testing::decidedWithEveryAdapter(facts);
  };
  // Here every global is present and the keys fail only after the decision; the reason handed to
  // fail() must come back word for word.
  SessionCapabilities keysFailed = testing::decidedWithEveryAdapter(testing::swayWithEverything());
  keysFailed.fail(Capability::syntheticPaste, u"The virtual keyboard was refused.");
  const struct {
    const char* name;
    SessionCapabilities session;
    std::optional<std::u16string> reason;
  } cases[] = {
      {"X11", SessionCapabilities::x11(), std::nullopt},
      {"sway with both", testing::decidedWithEveryAdapter(testing::swayWithEverything()), std::nullopt},
      {"GNOME", testing::decidedWithEveryAdapter(testing::gnomeWithoutExtension()),
       u"GNOME lets no application type keys into another, so a field that takes no accessibility edits is left as "
       u"it is."},
      {"KWin without its grant of fake input",
       testing::decidedWithEveryAdapter({.type = SessionType::wayland,
                                         .desktopNames = {"KDE"},
                                         .waylandGlobals = {std::string(globals::dataControl)}}),
       u"KWin lets Quellmar type keys only when it runs as installed, from its desktop entry, so a field that takes "
       u"no accessibility edits is left as it is."},
      {"sway without data control", swayWithout(globals::dataControl),
       u"This desktop gives the clipboard only to the window in front, so Quellmar never pastes a correction there."},
      {"a virtual keyboard that could not be made", keysFailed, u"The virtual keyboard was refused."},
  };
  for (const auto& c : cases) EXPECT_EQ(pasteUnavailableReason(c.session), c.reason) << c.name;
}

}  // namespace
}  // namespace quellmar
