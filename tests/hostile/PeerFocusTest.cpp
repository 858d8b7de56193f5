// An application that names other programs' objects as its own, answers
// with lists of a hundred thousand objects, or gives a text whose length is
// not its own: no other program's field or text is touched, the search
// stays small, the user is told, and the next correction works.
#include "PeerFields.h"
#include "TestCaseName.h"

#include "platform/text/Utf.h"

#include <gmock/gmock.h>

namespace quellmar::desktop::testing {
namespace {

using quellmar::testing::ForeignObject;

constexpr char16_t objectReplacement = u'\uFFFC';

class PeerFocus : public PeerFields {
 protected:
  // A GTK 3 entry of another program, left in the background once the
  // peer comes up, and its object on the bus.
  struct Bystander {
    std::unique_ptr<FieldHost> host;
    ForeignObject object;
  };
  std::optional<Bystander> startBystander(const std::u16string& text) {
    auto host = startHost({Toolkit::gtk3, FieldKind::entry, text});
    if (!host) return std::nullopt;
    const auto target = resolve();
    EXPECT_TRUE(target) << target.error().description();
    if (!target) return std::nullopt;
    return Bystander{std::move(host), {target->element.application, target->element.path}};
  }

  // The run after a faulty one: a plain GTK 3 entry is corrected as ever.
  void expectACorrectionToWork() {
    auto host = startHost({Toolkit::gtk3, FieldKind::entry, u"Teh end"});
    ASSERT_TRUE(host);
    auto target = resolve();
    ASSERT_TRUE(target) << target.error().description();
    TextTarget::WriteRequest request{{{{0, 3}, u"The"}}, target->element, target->rawValue, false, target->range,
                                     u"The end", false};
    const auto written = await(TextTarget::write(*access_, std::move(request)));
    ASSERT_TRUE(written) << written.error().description();
    EXPECT_EQ(host->state()->text, u"The end");
  }
};

// The peer says the focused object in its window is another program's.
TEST_F(PeerFocus, NeverTakesAnotherProgramsObjectForItsFocus) {
  auto bystander = startBystander(u"Teh cat");
  ASSERT_TRUE(bystander);
  AccessiblePeerLaunch launch{u"Teh dog", FieldKind::entry};
  launch.foreignFocus = bystander->object;
  auto peer = startPeer(launch);
  ASSERT_TRUE(peer);

  const auto target = resolve();
  ASSERT_FALSE(target) << "read " << text::toUtf8(target->text);
  EXPECT_EQ(target.error().kind(), TextTargetErrorKind::noFocusedElement);
  EXPECT_EQ(target.error().message(), "That app shows no text that Quellmar can read.");
  EXPECT_EQ(bystander->host->state()->text, u"Teh cat");
  EXPECT_EQ(peer->state()->text, u"Teh dog");
  expectACorrectionToWork();
}

struct ForeignPartCase {
  const char* name;
  bool asLink;  // the embedded object named through its hyperlink, else among the field's children
};

void PrintTo(const ForeignPartCase& given, std::ostream* out) { *out << given.name; }

class ForeignPart : public PeerFocus, public ::testing::WithParamInterface<ForeignPartCase> {};

// A field whose embedded object is another program's label is read and
// written as its value alone: the label's text never enters it.
TEST_P(ForeignPart, IsNeverCarriedIntoTheField) {
  const std::u16string secret = u"private note: teh door code is 4711";
  auto bystander = startBystander(secret);
  ASSERT_TRUE(bystander);
  const std::u16string text = u"Teh cat " + std::u16string(1, objectReplacement) + u" sat";
  AccessiblePeerLaunch launch{text, FieldKind::view};
  (GetParam().asLink ? launch.foreignLink : launch.foreignChild) = bystander->object;
  auto peer = startPeer(launch);
  ASSERT_TRUE(peer);

  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();
  EXPECT_EQ(target->text, text) << "the field is not rebuilt from another program's object";
  EXPECT_FALSE(logged("Rebuilt the field from its parts, which its value does not carry whole"));

  const std::u16string corrected = u"The cat " + std::u16string(1, objectReplacement) + u" sat";
  TextTarget::WriteRequest request{{{{0, 3}, u"The"}}, target->element, target->rawValue, false, target->range,
                                   corrected, false};
  const auto written = await(TextTarget::write(*access_, std::move(request)));
  ASSERT_TRUE(written) << written.error().description();
  EXPECT_EQ(*written, TextWriteMethod::edits);
  EXPECT_EQ(text::toUtf8(peer->state()->text), text::toUtf8(corrected));
  EXPECT_EQ(bystander->host->state()->text, secret);
}

INSTANTIATE_TEST_SUITE_P(Peer, ForeignPart,
                         ::testing::Values(ForeignPartCase{"AmongTheFieldsChildren", false},
                                           ForeignPartCase{"ThroughItsHyperlink", true}),
                         caseName<::testing::TestParamInfo<ForeignPartCase>>);

struct CrowdCase {
  const char* name;
  bool announcesFocus;
  bool childCountLies;
  bool found;  // whether the field is read
};

void PrintTo(const CrowdCase& given, std::ostream* out) { *out << given.name; }

class Crowd : public PeerFocus, public ::testing::WithParamInterface<CrowdCase> {};

// A window of 100,001 rows beside its field is never listed object by
// object: a field that announced its focus is read at once, one that did
// not is left with a word to the user, in a handful of calls either way.
TEST_P(Crowd, IsNeverWalkedRowByRow) {
  const auto& given = GetParam();
  AccessiblePeerLaunch launch{u"Teh crowd", FieldKind::entry};
  launch.rows = 100001;
  launch.announcesFocus = given.announcesFocus;
  launch.childCountLies = given.childCountLies;
  auto peer = startPeer(launch);
  ASSERT_TRUE(peer);
  ASSERT_TRUE(peer->forgetCalls());

  const auto target = resolve();
  if (given.found) {
    ASSERT_TRUE(target) << target.error().description();
    EXPECT_EQ(target->text, u"Teh crowd");
  } else {
    ASSERT_FALSE(target);
    EXPECT_EQ(target.error().kind(), TextTargetErrorKind::noFocusedElement);
    // A list of 100,001 rows where two were said may come too late for the
    // search: then the user hears that the program did not answer.
    EXPECT_THAT(target.error().message(),
                ::testing::AnyOf("That app shows no text that Quellmar can read.",
                                 given.childCountLies ? "That app did not answer, so Quellmar could not read its text."
                                                      : "That app shows no text that Quellmar can read."));
  }
  const auto calls = peer->calls();
  ASSERT_TRUE(calls);
  int total = 0;
  for (const auto& [name, count] : *calls)
    if (name != "unanswered-at-most") total += count;
  EXPECT_LT(total, 60) << "calls to the peer";
  EXPECT_FALSE(calls->contains("GetMatches"));
  // The application's windows, by the search and by the look at what it
  // shows, and the frame at most once.
  EXPECT_LE(calls->contains("GetChildren") ? calls->at("GetChildren") : 0, 3);
  expectACorrectionToWork();
}

INSTANTIATE_TEST_SUITE_P(Peer, Crowd,
                         ::testing::Values(CrowdCase{"AnnouncedFocus", true, false, true},
                                           CrowdCase{"UnannouncedFocus", false, false, false},
                                           CrowdCase{"UnannouncedFocusAndAChildCountThatLies", false, true, false}),
                         caseName<::testing::TestParamInfo<CrowdCase>>);

struct StaleCase {
  const char* name;
  bool announcesFocus;
};

void PrintTo(const StaleCase& given, std::ostream* out) { *out << given.name; }

class StaleParagraph : public PeerFocus, public ::testing::WithParamInterface<StaleCase> {};

// Two paragraphs say they are focused (as a word processor may leave them):
// the one that holds the caret is the field, the other is left alone.
TEST_P(StaleParagraph, LosesToTheParagraphThatHoldsTheCaret) {
  AccessiblePeerLaunch launch{u"It is definately so.", FieldKind::view};
  launch.staleParagraph = true;
  launch.announcesFocus = GetParam().announcesFocus;
  auto peer = startPeer(launch);
  ASSERT_TRUE(peer);
  ASSERT_TRUE(peer->select(3, 3));
  const auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();
  EXPECT_EQ(text::toUtf8(target->text), "It is definately so.");
  EXPECT_EQ(target->caret, 3);
}

INSTANTIATE_TEST_SUITE_P(Peer, StaleParagraph,
                         ::testing::Values(StaleCase{"AnnouncedFocus", true}, StaleCase{"SearchedFocus", false}),
                         caseName<::testing::TestParamInfo<StaleCase>>);

// A text whose count says more than it holds is not read, and the user is
// told which application gave it.
TEST_F(PeerFocus, TellsOfATextWhoseLengthIsNotItsOwn) {
  AccessiblePeerLaunch launch{u"Teh count", FieldKind::entry};
  launch.characterCountSkew = 3;
  auto peer = startPeer(launch);
  ASSERT_TRUE(peer);
  const auto target = resolve();
  ASSERT_FALSE(target);
  EXPECT_EQ(target.error().description(), "unreadable");
  EXPECT_EQ(target.error().message(), "That app reports a length that does not match its text, so Quellmar left it alone.");
  EXPECT_EQ(peer->state()->text, u"Teh count");
}

}  // namespace
}  // namespace quellmar::desktop::testing
