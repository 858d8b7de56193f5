/*
 * Pins down the text of a report about one correction: its title, its Markdown body and the
 * strings that body is put together from. The correction tests start from report() and then set
 * optional fields to see how the output changes. Expected bodies are spelled out with their
 * newlines, so a moved heading or blank line fails here. The last test covers the version strings
 * that a body ends with.
 */
#include "history/CorrectionReport.h"

#include <gtest/gtest.h>

#include "platform/bundle/BuildInfo.h"
#include "platform/text/Utf.h"

namespace quellmar {
namespace {

using K = CorrectionRefusal::Kind;
using L = CorrectionLanguage;

const ReportEnvironment environment{.appVersion = "1.2 (34)", .systemVersion = "Debian GNU/Linux 12 (bookworm)"};

// Leaves app, bundle ID, outcome and edit count at their defaults, so a test that sets none of
// them gets the wording for absent values, such as "App: unknown".
CorrectionReport report(std::u16string before, std::u16string after) {
  return CorrectionReport{
      .before = std::move(before), .after = std::move(after), .backend = "On-device", .environment = environment};
}

TEST(CorrectionReport, Title) {
  struct Case {
    std::u16string before;
    std::u16string after;
    std::u16string expected;
  };
  // Equal texts give "No correction". The first non-empty line of the text before follows a colon,
  // and without such a line the colon goes too. In the last row é is one scalar before and e plus
  // an accent after, which must count as equal.
  const Case cases[] = {
      {u"", u"x", u"Wrong correction"},
      {u"  \n \n", u"  \n \n", u"No correction"},
      {u"\n\n   teh cat\nsecond", u"the cat", u"Wrong correction: teh cat"},
      {u"caf\u00E9", u"cafe\u0301", u"No correction: caf\u00E9"},
  };
  for (const Case& c : cases) EXPECT_EQ(report(c.before, c.after).title(), c.expected);
}

TEST(CorrectionReport, BodyWithoutNotes) {
  CorrectionReport r = report(u"teh `x`", u"the `x`");
  r.editCount = 1;
  r.outcome.languages = {L::english, L::german};
  // Without notes the section on decisions is left out, heading included.
  EXPECT_EQ(r.body(),
            u"### What is wrong with it? What should it have done instead?\n\n\n\n"
            u"Delete anything below that you would rather not make public.\n\n"
            u"### Before\n```text\nteh `x`\n```\n\n"
            u"### After\n```text\nthe `x`\n```\n"
            u"\n### Details\n"
            u"App: unknown\n"
            u"Language: English, German\n"
            u"Changes applied: 1\n"
            u"Model: On-device\n"
            u"Quellmar: 1.2 (34)\n"
            u"OS: Debian GNU/Linux 12 (bookworm)");
}

TEST(CorrectionReport, BodyCutsAndFencesLongTexts) {
  // 1496 letters, four backticks and the b make 1501 characters. The cut at 1500 drops just the b,
  // so the run of four stays and the fence needs five.
  const std::u16string long1501 = std::u16string(1496, u'a') + u"````b";
  CorrectionReport r = report(long1501, u"short");
  const std::u16string body = r.body();
  EXPECT_NE(body.find(u"### Before\n`````text\n" + std::u16string(1496, u'a') + u"````\n[…]\n`````\n\n### After\n"),
            std::u16string::npos);
}

TEST(CorrectionReport, Decisions) {
  CorrectionReport r = report(u"a", u"b");
  EXPECT_EQ(r.decisions(), u"");

  r.outcome.notes = {
      CorrectionNote{.before = u"teh", .after = u"the"},
      CorrectionNote{.before = u"\nfirst line\nsecond", .refusal = K::shouting},
      CorrectionNote{.before = std::u16string(100, u'x'), .after = std::u16string(30, u'y')},
  };
  // The second note has no text after, so it gets no arrow. In the third, 100 x, the three
  // characters of the arrow with its spaces and 17 y make 120, and the ellipsis comes on top.
  const std::u16string expected = u"\n### What it decided\n"
                                  u"- teh → the (applied)\n"
                                  u"- first line (not applied). " +
                                  text::fromUtf8(CorrectionRefusal(K::shouting).message()) + u"\n- " +
                                  std::u16string(100, u'x') + u" → " + std::u16string(17, u'y') + u"… (applied)\n";
  EXPECT_EQ(r.decisions(), expected);
  EXPECT_NE(r.body().find(u"```\n\n### What it decided\n- teh → the (applied)\n"), std::u16string::npos);
  EXPECT_NE(r.body().find(u"(applied)\n\n### Details\nApp: "), std::u16string::npos);
}

TEST(CorrectionReport, AppDescriptionAndLanguages) {
  CorrectionReport r = report(u"a", u"b");
  EXPECT_EQ(r.appDescription(), u"unknown");
  EXPECT_EQ(r.languageList(), u"none corrected");
  r.bundleID = "org.example.Notes";
  EXPECT_EQ(r.appDescription(), u"org.example.Notes");
  r.appName = u"Notes";
  EXPECT_EQ(r.appDescription(), u"Notes (org.example.Notes)");
  r.bundleID.reset();
  EXPECT_EQ(r.appDescription(), u"Notes");
  // The list keeps the order of the outcome, unsorted.
  r.outcome.languages = {L::portuguese, L::dutch, L::english};
  EXPECT_EQ(r.languageList(), u"Portuguese, Dutch, English");
}

TEST(ProblemReportBody, HasTheQuestionsAndDetails) {
  EXPECT_EQ(problemReportBody("Gemma 4 E2B", environment),
            u"### What happened?\n\n\n\n### What did you expect instead?\n\n\n\n### Details\n"
            u"Model: Gemma 4 E2B\nQuellmar: 1.2 (34)\nOS: Debian GNU/Linux 12 (bookworm)");
}

TEST(ReportEnvironment, MissingVersionsAreQuestionMarks) {
  struct Case {
    nlohmann::json info;
    std::string appVersion;
  };
  // A value of the wrong type, here the number 3, counts as missing, and a null document loses
  // both parts without failing.
  const Case cases[] = {
      {{{"CFBundleShortVersionString", "0.1.0"}, {"CFBundleVersion", "7"}}, "0.1.0 (7)"},
      {{{"CFBundleShortVersionString", "0.1.0"}}, "0.1.0 (?)"},
      {{{"CFBundleShortVersionString", 3}, {"CFBundleVersion", "7"}}, "? (7)"},
      {nullptr, "? (?)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReportEnvironment::from(c.info, "Linux"), (ReportEnvironment{c.appVersion, "Linux"}));

  const ReportEnvironment current = ReportEnvironment::current();
  using namespace platform::build_info;
  EXPECT_EQ(current.appVersion, std::string(version) + " (" + build + ")");
  EXPECT_FALSE(current.systemVersion.empty());
}

}  // namespace
}  // namespace quellmar
