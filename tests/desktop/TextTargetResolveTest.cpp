/*
 * Resolves the focused text field of the frontmost application against a fake accessibility
 * session and workspace. A case usually builds a fresh FieldFixture, changes the field's
 * attributes, errors or focus, calls resolve(), and compares the target or the error. Set-up has
 * to come first, since resolve() does the whole lookup in one call. Recorded calls and log lines
 * are checked as well, because some rules are about what must not be read, such as a password or
 * another program's element.
 */
#include "FieldFixture.h"

#include <tuple>

#include "platform/bundle/BuildInfo.h"

namespace quellmar::desktop {
namespace {

using namespace testing;
using Kind = TextTargetErrorKind;
using Missing = TextTargetError::Missing;

TEST(TextTargetResolve, ReadsTheFocusedFieldOfTheFrontmostApplication) {
  FieldFixture f;
  f.makeField(u"Hello wrld");
  const auto target = f.resolve();
  ASSERT_TRUE(target) << target.error().description();
  EXPECT_EQ(target->element, f.field);
  EXPECT_EQ(target->owner, editorProcess);
  EXPECT_EQ(target->bundleID, "org.example.Editor");
  EXPECT_EQ(target->text, u"Hello wrld");
  EXPECT_EQ(target->rawValue, u"Hello wrld");
  // Nothing is selected, so the range is the whole field: 5 + 1 + 4 = 10 units from offset 0.
  EXPECT_EQ(target->range, (TextRange{0, 10}));
  EXPECT_FALSE(target->isUserSelection);
  EXPECT_EQ(target->caret, 0);
  EXPECT_EQ(target->rects, (std::vector<Rect>{{{110, 105}, {100, 20}}}));
  EXPECT_EQ(f.accessibility.lastSessionTimeout(), std::chrono::milliseconds(1500));
  EXPECT_TRUE(f.logged("Target in org.example.Editor: role=AXTextField subrole=none chars=10 "
                       "selectedTextSettable=true valueSettable=true"));
  EXPECT_TRUE(f.logged("Overlay tracing 1 rects"));
}

// The denied set wins over the allowed one, and an empty allowed set restricts nothing. An
// application without an identifier is called "unknown" in the error, yet a denied entry of that
// name does not match it; a non-empty allowed set still refuses it. Our own process passes even
// when its identifier is denied and not listed.
TEST(TextTargetResolve, RefusesApplicationsByTheDeniedAndAllowedSets) {
  struct Case {
    const char* name;
    pid_t front;
    std::optional<std::string> bundleID;
    std::set<std::string> denied, allowed;
    std::optional<TextTargetError> expected;
  };
  const std::vector<Case> cases{
      {"denied", editorProcess, "org.example.Editor", {"org.example.Editor"}, {}, TextTargetError::appDenied("org.example.Editor")},
      {"not in the allowed set", editorProcess, "org.example.Editor", {}, {"org.other"}, TextTargetError::appNotListed("org.example.Editor")},
      {"in the allowed set", editorProcess, "org.example.Editor", {}, {"org.example.Editor"}, std::nullopt},
      {"denied wins over allowed", editorProcess, "org.example.Editor", {"org.example.Editor"}, {"org.example.Editor"}, TextTargetError::appDenied("org.example.Editor")},
      {"no identifier is never denied", editorProcess, std::nullopt, {"unknown"}, {}, std::nullopt},
      {"no identifier with an allowed set", editorProcess, std::nullopt, {}, {"org.other"}, TextTargetError::appNotListed("unknown")},
      {"our own window is never refused", ownProcess, "org.example.Editor", {"org.example.Editor"}, {"org.other"}, std::nullopt},
  };
  for (const auto& c : cases) {
    FieldFixture f;
    f.makeField(u"text");
    f.workspace.setFrontmost(platform::RunningApplication{c.front, c.bundleID, 7});
    f.accessibility.setFocused(c.front, f.field);
    const auto target = f.resolve(c.denied, c.allowed);
    if (c.expected) {
      ASSERT_FALSE(target) << c.name;
      EXPECT_EQ(target.error(), *c.expected) << c.name;
    } else {
      EXPECT_TRUE(target) << c.name << ": " << target.error().description();
    }
  }
}

// Another application without an identifier counts as "unknown", but our own process falls back to
// the built-in appID, in the target and in the log alike.
TEST(TextTargetResolve, OurOwnFieldWithoutAnIdentifierIsQuellmarsAndLogsSo) {
  FieldFixture f;
  f.makeField(u"text");
  f.workspace.setFrontmost(platform::RunningApplication{ownProcess, std::nullopt, 7});
  f.accessibility.setFocused(ownProcess, f.field);
  const auto target = f.resolve();
  ASSERT_TRUE(target) << target.error().description();
  EXPECT_EQ(target->bundleID, platform::build_info::appID);
  EXPECT_TRUE(f.logged(std::string("Target in ") + platform::build_info::appID +
                       ": role=AXTextField subrole=none chars=4 selectedTextSettable=true valueSettable=true"))
      << "the log names the application the target counts as";
}

// Three ways to have no field. Without trust, resolve() stops before a single call is recorded.
// Without a frontmost application the error carries no detail, as there is none to blame. With one
// in front but no focus, the error also says that text is what is missing.
TEST(TextTargetResolve, FailsWithoutTrustFrontmostApplicationOrFocus) {
  {
    FieldFixture f;
    f.makeField(u"text");
    f.accessibility.setTrusted(false);
    EXPECT_EQ(f.resolve().error(), TextTargetError(Kind::notTrusted));
    EXPECT_TRUE(f.accessibility.calls().empty());
  }
  {
    FieldFixture f;
    f.workspace.setFrontmost(std::nullopt);
    EXPECT_EQ(f.resolve().error(), TextTargetError(Kind::noFocusedElement));
  }
  {
    FieldFixture f;
    f.accessibility.setFocused(editorProcess, std::nullopt);
    EXPECT_EQ(f.resolve().error(), TextTargetError::missingIn(Kind::noFocusedElement, "", Missing::text));
  }
}

// On this platform whole applications show no text: the user is told which
// application lacks what, while the log line names the case alone. Our own
// windows, and a denied application, stay silent.
TEST(TextTargetResolve, TellsWhatTheApplicationInFrontLacks) {
  using Shown = platform::AccessibilitySession::Shown;
  using ErrorKind = platform::AccessibilityErrorKind;
  struct Case {
    const char* name;
    pid_t front;
    bool focused;
    Shown shown;
    std::optional<ErrorKind> valueError;
    Kind kind;
    std::optional<std::string> message;
  };
  // The kind alone does not pick the message. The three focused cases are all unreadable, yet
  // notSupported is told as no text, timedOut as no answer and inconsistent as a wrong length. A
  // missing focus also has two messages, depending on whether the application answered the search.
  const std::vector<Case> cases{
      {"no focused text", editorProcess, false, Shown::everything, std::nullopt, Kind::noFocusedElement,
       "That app shows no text that Quellmar can read."},
      {"no answer to the search", editorProcess, false, Shown::notAnswering, std::nullopt, Kind::noFocusedElement,
       "That app did not answer, so Quellmar could not read its text."},
      {"a focused object without text", editorProcess, true, Shown::everything, ErrorKind::notSupported,
       Kind::unreadable, "That app shows no text that Quellmar can read."},
      {"no answer for the text", editorProcess, true, Shown::everything, ErrorKind::timedOut, Kind::unreadable,
       "That app did not answer, so Quellmar could not read its text."},
      {"a count that is not the text's", editorProcess, true, Shown::everything, ErrorKind::inconsistent,
       Kind::unreadable, "That app reports a length that does not match its text, so Quellmar left it alone."},
      {"our own window without a field", ownProcess, false, Shown::everything, std::nullopt, Kind::noFocusedElement,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FieldFixture f;
    f.makeField(u"text");
    f.workspace.setFrontmost(platform::RunningApplication{c.front, "org.example.Editor", 7});
    f.accessibility.setFocused(c.front, c.focused ? std::optional(f.field) : std::nullopt);
    f.accessibility.setShown(c.front, c.shown);
    if (c.valueError) f.accessibility.node(f.field).errors["AXValue"] = *c.valueError;
    const auto target = f.resolve();
    ASSERT_FALSE(target);
    EXPECT_EQ(target.error().kind(), c.kind);
    EXPECT_EQ(target.error().message(), c.message);
    EXPECT_EQ(target.error().description(), rawValue(c.kind));
  }
  FieldFixture f;
  f.makeField(u"text");
  EXPECT_EQ(f.resolve({"org.example.Editor"}, {}).error().message(), std::nullopt) << "a denied app stays silent";
}

// An element of another program than the one in front is never read, and
// the user hears that the front one showed no text.
TEST(TextTargetResolve, NeverReadsAnotherProgramsElement) {
  FieldFixture f;
  f.makeField(u"Teh secret");
  // Puts process 7 behind the element's application while the editor stays in front, so the owner
  // is the one thing that does not match.
  f.accessibility.setOwner(f.field.application, 7);
  const auto target = f.resolve();
  ASSERT_FALSE(target);
  EXPECT_EQ(target.error(), TextTargetError::missingIn(Kind::noFocusedElement, "", Missing::text));
  // "get " matches a read of any attribute, so role and subrole are off limits too, not just the
  // value.
  EXPECT_EQ(f.callsMatching("get "), 0u) << "nothing of it was read";
  f.accessibility.setOwner(f.field.application, editorProcess);
  EXPECT_TRUE(f.resolve()) << "the front one's own element is read";
}

// An application that shows its windows with nothing inside them is woken
// once and its focus waited for; one that shows nothing, or everything but
// no focus, is not: waking cannot change what they show.
TEST(TextTargetResolve, WakesAnApplicationThatShowsItsWindowsOnly) {
  using Shown = platform::AccessibilitySession::Shown;
  // What the application does when woken. The values other than nothing make it show everything,
  // and differ in what has focus afterwards: the field, no element, or a page that is not the
  // field.
  enum class OnWake { nothing, showsItsFocus, showsNoFocus, focusesItsPage };
  struct Case {
    const char* name;
    Shown shown;
    OnWake onWake;
    std::optional<Kind> expected;  // none: resolved
    bool woken;
  };
  const std::vector<Case> cases{
      {"windowsOnlyThenItsFocus", Shown::windowsOnly, OnWake::showsItsFocus, std::nullopt, true},
      {"windowsOnlyThenNoFocus", Shown::windowsOnly, OnWake::showsNoFocus, Kind::noFocusedElement, true},
      // A page focused before its field: the wait goes on for the field.
      {"windowsOnlyThenAPage", Shown::windowsOnly, OnWake::focusesItsPage, Kind::unreadable, true},
      {"windowsOnlyForGood", Shown::windowsOnly, OnWake::nothing, Kind::contentsNotShown, true},
      {"offTheBus", Shown::nothing, OnWake::nothing, Kind::notShown, false},
      {"everythingButNoFocus", Shown::everything, OnWake::nothing, Kind::noFocusedElement, false},
  };
  for (const auto& given : cases) {
    SCOPED_TRACE(given.name);
    FieldFixture f;
    f.makeField(u"Helo there");
    f.accessibility.setFocused(editorProcess, std::nullopt);
    f.accessibility.setShown(editorProcess, given.shown);
    // Runs when resolve() wakes the application, so the focus turns up while the wait is under
    // way. Holding f by reference works because f outlives that call.
    f.accessibility.setWakeEffect(editorProcess, [&f, onWake = given.onWake] {
      if (onWake == OnWake::nothing) return;
      f.accessibility.setShown(editorProcess, Shown::everything);
      if (onWake == OnWake::showsItsFocus) f.accessibility.setFocused(editorProcess, f.field);
      if (onWake == OnWake::focusesItsPage)
        f.accessibility.setFocused(editorProcess, AccessibleElement{":1.7", "/org/a11y/atspi/accessible/page"});
    });
    const auto start = f.clock.now();
    const auto target = f.resolve();
    if (!given.expected) {
      ASSERT_TRUE(target) << target.error().description();
      EXPECT_EQ(target->text, u"Helo there");
    } else {
      ASSERT_FALSE(target);
      EXPECT_EQ(target.error().kind(), *given.expected) << target.error().description();
    }
    // The focus is looked at repeatedly during the wait, but the wake request goes out once;
    // asking again at each step would raise this count.
    EXPECT_EQ(f.callsMatching("wake "), given.woken ? 1U : 0U);
    EXPECT_EQ(f.logged("Asked org.example.Editor to show what is inside its windows"), given.woken);
    const auto waited = f.clock.now() - start;
    // Woken without getting the field, resolve() has to use up wakeLimit before it gives up, with
    // less than two steps of overshoot. The page case belongs here too: something has focus early
    // on, but the field never comes.
    if (given.woken && given.onWake != OnWake::showsItsFocus) {
      EXPECT_GE(waited, TextTarget::wakeLimit);
      EXPECT_LT(waited, TextTarget::wakeLimit + 2 * TextTarget::wakeStep) << "the wait is bounded";
    } else {
      EXPECT_LE(waited, TextTarget::wakeStep) << "a focus is taken once it shows";
    }
  }
}

// In doubt the field counts as secure: a password subrole, one that cannot be read and one that is
// not a string all give secureField. A subrole that is merely absent is fine, as the first test
// resolves with subrole=none. AXChildren must stay unread along with AXValue, since a field's
// parts can hold the same text.
TEST(TextTargetResolve, NeverReadsTheValueOfWhatMayBeAPasswordField) {
  struct Case {
    const char* name;
    std::optional<AttributeValue> subrole;
    std::optional<platform::AccessibilityErrorKind> error;
  };
  const std::vector<Case> cases{
      {"password subrole", AttributeValue{u"AXSecureTextField"}, std::nullopt},
      {"subrole read failed", std::nullopt, platform::AccessibilityErrorKind::failed},
      {"subrole read timed out", std::nullopt, platform::AccessibilityErrorKind::timedOut},
      {"subrole of another type", AttributeValue{std::int64_t{3}}, std::nullopt},
  };
  for (const auto& c : cases) {
    FieldFixture f;
    auto& node = f.makeField(u"hunter2");
    if (c.subrole) node.attributes["AXSubrole"] = *c.subrole;
    if (c.error) node.errors["AXSubrole"] = *c.error;
    EXPECT_EQ(f.resolve().error(), TextTargetError(Kind::secureField)) << c.name;
    EXPECT_EQ(f.callsMatching("get AXValue"), 0u) << c.name;
    EXPECT_EQ(f.callsMatching("get AXChildren"), 0u) << c.name;
  }
}

// The limit of 8000 units is inclusive. Blank text is reported as empty whatever its length: 9000
// spaces plus four line and tab characters make 9004 units, over the limit, and still do not give
// tooLong.
TEST(TextTargetResolve, ChecksTheTextItRead) {
  const std::vector<std::tuple<const char*, std::u16string, std::optional<TextTargetError>>> cases{
      {"8000 units pass", std::u16string(8000, u'a'), std::nullopt},
      {"8001 units are too long", std::u16string(8001, u'a'), TextTargetError::tooLong(8001)},
      {"spaces and newlines only", std::u16string(9000, u' ') + u"\n\r\n\t", TextTargetError(Kind::empty)},
      {"nothing", u"", TextTargetError(Kind::empty)},
  };
  for (const auto& [name, text, expected] : cases) {
    FieldFixture f;
    f.makeField(text);
    const auto target = f.resolve();
    if (expected) {
      EXPECT_EQ(target.error(), *expected) << name;
    } else {
      EXPECT_TRUE(target) << name;
    }
  }
  EXPECT_EQ(TextTargetError::tooLong(8001).message(), "That field is too long to correct (8001 characters).");
}

// The log line after "Could not resolve a text target: " is the description.
TEST(TextTargetResolve, AnErrorDescribesItsCaseWithItsPayload) {
  const std::vector<std::pair<TextTargetError, std::string>> cases{
      {TextTargetError::tooLong(8001), "tooLong(count: 8001)"},
      {TextTargetError::appDenied("org.example.Editor"), "appDenied(bundleID: \"org.example.Editor\")"},
      {TextTargetError::notShown(Kind::contentsNotShown, "chromium", "Chromium"),
       "contentsNotShown(bundleID: \"chromium\")"},
      {TextTargetError(Kind::notTrusted), "notTrusted"},
  };
  for (const auto& [error, description] : cases) {
    EXPECT_EQ(error.description(), description);
    EXPECT_STREQ(error.what(), description.c_str());
  }
  EXPECT_NE(TextTargetError::appDenied("a"), TextTargetError::appDenied("b"));
  // The name counts in equality although the description prints just the identifier, so two errors
  // can read alike in the log and still differ.
  EXPECT_NE(TextTargetError::notShown(Kind::notShown, "a", "A"), TextTargetError::notShown(Kind::notShown, "a", "B"));
}

TEST(TextTargetResolve, NeedsAStringValueAndOneSettableAttribute) {
  {
    FieldFixture f;
    f.makeField(u"text").attributes["AXValue"] = std::int64_t{4};
    EXPECT_EQ(f.resolve().error(), TextTargetError::missingIn(Kind::unreadable, "", Missing::text));
  }
  {
    FieldFixture f;
    // With neither attribute settable the text can be read but a correction could not be written
    // back.
    f.makeField(u"text").settable = {};
    EXPECT_EQ(f.resolve().error(), TextTargetError(Kind::notEditable));
  }
  {
    FieldFixture f;
    f.makeField(u"text").settable = {"AXValue"};
    EXPECT_TRUE(f.resolve()) << "the value alone is enough";
  }
}

// A selection fits when its start is not negative and start plus length stays within the text. {8,
// 5} would end at 13 in a text of 10, so it is dropped and the whole field is taken. Length 0 is a
// caret: the range is again the whole field but the offset is kept, and 10 is valid because a
// caret may stand after the last character.
TEST(TextTargetResolve, TakesTheSelectionWhenItFits) {
  struct Case {
    const char* name;
    TextRange selection;
    TextRange range;
    bool isUserSelection;
    // Empty both for a real selection and for an ignored one; isUserSelection tells the two apart.
    std::optional<std::int64_t> caret;
  };
  const std::vector<Case> cases{
      {"a caret", {2, 0}, {0, 10}, false, 2},
      {"a selection", {2, 5}, {2, 5}, true, std::nullopt},
      {"past the end", {8, 5}, {0, 10}, false, std::nullopt},
      {"a caret at the very end", {10, 0}, {0, 10}, false, 10},
      {"a negative location", {-1, 2}, {0, 10}, false, std::nullopt},
  };
  for (const auto& c : cases) {
    FieldFixture f;
    f.makeField(u"0123456789").attributes["AXSelectedTextRange"] = c.selection;
    const auto target = f.resolve();
    ASSERT_TRUE(target) << c.name;
    EXPECT_EQ(target->range, c.range) << c.name;
    EXPECT_EQ(target->isUserSelection, c.isUserSelection) << c.name;
    EXPECT_EQ(target->caret, c.caret) << c.name;
  }
  // Repeats the "past the end" input, because the fixtures of the loop are gone and their logs
  // with them.
  FieldFixture f;
  f.makeField(u"0123456789").attributes["AXSelectedTextRange"] = TextRange{8, 5};
  (void)f.resolve();
  EXPECT_TRUE(f.logged("Ignored a selection that does not fit the field"));
}

// An image described as "<name> emoji", in either letter case, becomes the name between colons;
// "emoji" alone has no name and adds nothing. Groups are opened and stand on lines of their own,
// so one newline parts a group from text before or after it, and none is put at the very start.
// The space in "Hi " survives before such a newline.
TEST(TextTargetResolve, RebuildsAFieldWhoseValueDoesNotCarryItsParts) {
  struct Case {
    const char* name;
    std::vector<Child> children;
    std::u16string text;
  };
  const std::vector<Case> cases{
      {"an emoji image", {{u"AXStaticText", u"Hi "}, {u"AXImage", u"Grinning Face Emoji"}}, u"Hi :Grinning Face:"},
      {"an image that is no emoji", {{u"AXStaticText", u"Hi "}, {u"AXImage", u"emoji"}}, u"Hi "},
      {"children that join to the value", {{u"AXStaticText", u"Hi "}}, u"Hi "},
      {"a container opened", {{u"AXGroup", u"", {{u"AXStaticText", u"Hi "}, {u"AXImage", u"smile emoji"}}}},
       u"Hi :smile:"},
      {"a paragraph after text goes on a line of its own",
       {{u"AXStaticText", u"Hi "}, {u"AXGroup", u"", {{u"AXStaticText", u"next"}}}}, u"Hi \nnext"},
      {"paragraphs are lines",
       {{u"AXGroup", u"", {{u"AXStaticText", u"one"}}}, {u"AXGroup", u"", {{u"AXStaticText", u"two"}}},
        {u"AXStaticText", u"after"}},
       u"one\ntwo\nafter"},
  };
  for (const auto& c : cases) {
    FieldFixture f;
    f.makeField(u"Hi ");
    addChildren(f, f.field, c.children);
    const auto target = f.resolve();
    ASSERT_TRUE(target) << c.name;
    EXPECT_EQ(target->text, c.text) << c.name;
    EXPECT_EQ(target->rawValue, u"Hi ") << c.name;
  }
}

TEST(TextTargetResolve, IgnoresASelectionInARebuiltField) {
  FieldFixture f;
  f.makeField(u"Hi ").attributes["AXSelectedTextRange"] = TextRange{0, 2};
  addChildren(f, f.field, {{u"AXStaticText", u"Hi "}, {u"AXImage", u"Grinning Face Emoji"}});
  const auto target = f.resolve();
  ASSERT_TRUE(target);
  // "Hi " is 3 units and ":Grinning Face:" is 15, which makes 18. The selection {0, 2} would fit
  // that length, but its offsets count in the raw value and could point elsewhere in the rebuilt
  // text, so it yields neither a selection nor a caret.
  EXPECT_EQ(target->range, (TextRange{0, 18}));
  EXPECT_FALSE(target->isUserSelection);
  EXPECT_EQ(target->caret, std::nullopt);
  EXPECT_TRUE(f.logged("Ignored a selection in a rebuilt field, whose offsets are not comparable"));
  EXPECT_TRUE(f.logged("Rebuilt the field from its parts, which its value does not carry whole"));
}

TEST(TextTargetResolve, AFrozenApplicationCostsOneTimeout) {
  FieldFixture f;
  // The subrole is what stops the lookup: failing to read it already counts as a password field,
  // so the value is not asked for and adds no second wait.
  f.makeField(u"text").frozen = true;
  EXPECT_EQ(f.resolve().error(), TextTargetError(Kind::secureField)) << "a subrole it could not read";
}

}  // namespace
}  // namespace quellmar::desktop
