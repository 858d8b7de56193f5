// Writing into real GTK 3 fields that change while the edits go in: the
// user's keys or another program's text come right after the first edit,
// and a form field refuses the second half of a replacement.
#include "DesktopFields.h"
#include "TestCaseName.h"

#include "platform/text/Utf.h"

namespace quellmar::desktop::testing {
namespace {

const std::u16string typos = u"I will recieve teh package tomorow and then go to the libary today.";

FieldEdit replacing(const std::u16string& text, std::u16string_view word, std::u16string replacement) {
  return {{static_cast<std::int64_t>(text.find(word)), static_cast<std::int64_t>(word.size())},
          std::move(replacement)};
}

struct RaceCase {
  const char* name;
  FieldKind kind;
  bool typedAtStart;
  std::u16string typed;
  std::u16string written;  // the last edit in, then the typing
};

void PrintTo(const RaceCase& given, std::ostream* out) { *out << given.name; }

class FieldWriteRace : public DesktopFields, public ::testing::WithParamInterface<RaceCase> {};

// The write stops before the edit whose offsets the change made stale, and
// the typing stays where it was typed: no word is garbled.
TEST_P(FieldWriteRace, StopsBeforeTheNextEditWhenTheFieldChanges) {
  const auto& given = GetParam();
  FieldHostLaunch launch{Toolkit::gtk3, given.kind, typos};
  launch.typedAfterEdit = text::toUtf8(given.typed);
  launch.typedAtStart = given.typedAtStart;
  auto host = startHost(launch);
  ASSERT_TRUE(host);
  const auto end = static_cast<std::int64_t>(typos.size());
  ASSERT_TRUE(host->select(end, end));
  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();
  ASSERT_EQ(target->caret, end);

  const std::vector<FieldEdit> edits{replacing(typos, u"recieve", u"receive"), replacing(typos, u"teh", u"the"),
                                     replacing(typos, u"tomorow", u"tomorrow"), replacing(typos, u"libary", u"library")};
  const auto corrected = u"I will receive the package tomorrow and then go to the library today.";
  TextTarget::WriteRequest request{edits, target->element, target->rawValue, false, target->range, corrected, false};
  auto written = await(TextTarget::write(*access_, std::move(request)));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind(), TextWriteErrorKind::diverged);
  EXPECT_TRUE(logged("A field changed unexpectedly mid-write, stopping"));
  const auto state = host->state();
  ASSERT_TRUE(state);
  EXPECT_EQ(text::toUtf8(state->text), text::toUtf8(given.written));
}

const std::u16string lastEditIn = u"I will recieve teh package tomorow and then go to the library today.";

INSTANTIATE_TEST_SUITE_P(
    Typists, FieldWriteRace,
    ::testing::Values(RaceCase{"KeysInAnEntry", FieldKind::entry, false, u"QZ", lastEditIn + u"QZ"},
                      RaceCase{"KeysInAView", FieldKind::view, false, u"QZ", lastEditIn + u"QZ"},
                      RaceCase{"ProgramInAnEntry", FieldKind::entry, true, u"XY", u"XY" + lastEditIn},
                      RaceCase{"ProgramInAView", FieldKind::view, true, u"XY", u"XY" + lastEditIn}),
    caseName<::testing::TestParamInfo<RaceCase>>);

// A replacement goes in as a deletion and an insertion; a field that refuses
// the insertion gets the original back, and nothing else is tried over the
// user's selection that could flatten the field.
TEST_F(DesktopFields, AFieldRefusingTheInsertionGetsTheOriginalBack) {
  FieldHostLaunch launch{Toolkit::gtk3, FieldKind::entry, u"a cafe here"};
  launch.asciiOnly = true;
  auto host = startHost(launch);
  ASSERT_TRUE(host);
  ASSERT_TRUE(host->select(2, 6));
  auto target = resolve();
  ASSERT_TRUE(target) << target.error().description();
  ASSERT_TRUE(target->isUserSelection);

  TextTarget::WriteRequest request{{{{2, 4}, u"café"}}, target->element, target->rawValue, false, target->range,
                                   u"café", true};
  auto written = await(TextTarget::write(*access_, std::move(request)));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind(), TextWriteErrorKind::wouldFlattenField);
  EXPECT_TRUE(logged("Field ignored an in-place edit, falling back"));
  const auto state = host->state();
  ASSERT_TRUE(state);
  EXPECT_EQ(text::toUtf8(state->text), "a cafe here");
}

}  // namespace
}  // namespace quellmar::desktop::testing
