/*
 * Checks the way from a history entry to an opened issue page. reportOf() turns the entry into a
 * report, and deliveryOf() picks how that report travels: whole in the link, with the body on the
 * clipboard, with a shortened title, or not at all. The tests go through these steps from the
 * smallest report to an address that leaves no room. Expected links are built with the functions
 * from IssueLink, so only the choice between them is tested here.
 */
#include "history/ReportDelivery.h"

#include <gtest/gtest.h>

#include "history/IssueLink.h"

namespace quellmar {
namespace {

using Kind = ReportDelivery::Kind;

const std::string address = "https://tracker.example/new?";

CorrectionHistory::Entry entry(std::u16string before, std::u16string after) {
  return {.date = std::chrono::system_clock::now(), .before = std::move(before), .after = std::move(after)};
}

TEST(ReportOf, NamesTheAppAndTheModels) {
  // Counts the calls, to show that the model in use is asked for lazily.
  int described = 0;
  const auto describe = [&] {
    ++described;
    return std::string("Gemma 4 E2B");
  };
  const auto appName = [](const std::string& id) { return id == "org.gnome.TextEditor" ? u"Text Editor" : u"?"; };

  CorrectionHistory::Entry named = entry(u"teh", u"the");
  named.bundleID = "org.gnome.TextEditor";
  named.models = {"On-device", "Qwen3.5 2B"};
  named.editCount = 1;
  const CorrectionReport report = reportOf(named, appName, describe);
  EXPECT_EQ(report.appName, u"Text Editor");
  EXPECT_EQ(report.bundleID, "org.gnome.TextEditor");
  EXPECT_EQ(report.backend, "On-device, Qwen3.5 2B");
  EXPECT_EQ(report.editCount, 1);
  EXPECT_EQ(described, 0) << "the model in use is asked only when the entry names none";

  const CorrectionReport unnamed = reportOf(entry(u"teh", u"the"), appName, describe);
  // The entry has no bundle ID, so the name stays unset instead of becoming the "?" that the
  // lookup returns for unknown ids.
  EXPECT_EQ(unnamed.appName, std::nullopt);
  EXPECT_EQ(unnamed.appDescription(), u"unknown");
  EXPECT_EQ(unnamed.backend, "Gemma 4 E2B");
  EXPECT_EQ(described, 1);
}

TEST(ReportDelivery, ASmallReportOpensOneLinkWithTitleAndBody) {
  const CorrectionReport report{.before = u"teh cat", .after = u"the cat", .backend = "m"};
  const ReportDelivery delivery = deliveryOf(report, address);
  EXPECT_EQ(delivery.kind, Kind::openLink);
  EXPECT_EQ(delivery.link, issueURL(report.title(), report.body(), address));
  // The link already carries the body, so there is nothing left for the clipboard.
  EXPECT_TRUE(delivery.body.empty());
}

TEST(ReportDelivery, ALargeOneOpensTheTitleAndCarriesTheBodyOnTheClipboard) {
  // Every "é" takes six characters in a link.
  const CorrectionReport report{.before = std::u16string(1400, u'\u00E9'), .after = u"x", .backend = "m"};
  const ReportDelivery delivery = deliveryOf(report, address);
  EXPECT_EQ(delivery.kind, Kind::copyBodyAndOpenLink);
  EXPECT_EQ(delivery.link, issueURL(report.title(), std::nullopt, address));
  EXPECT_EQ(delivery.body, report.body());
}

TEST(ReportDelivery, ATitleTooLongForItsLinkIsCutSoThatTheLinkStillOpens) {
  // A first line of letters with twenty combining marks each.
  std::u16string before;
  for (int i = 0; i < 70; ++i) before += u"a" + std::u16string(20, u'\u0301');
  const CorrectionReport report{.before = before, .after = u"x", .backend = "m"};
  // Makes sure that the plain title link really fails; otherwise the test would pass without
  // reaching the shortened one.
  ASSERT_EQ(issueURL(report.title(), std::nullopt, address), std::nullopt);
  const ReportDelivery delivery = deliveryOf(report, address);
  EXPECT_EQ(delivery.kind, Kind::copyBodyAndOpenLink);
  EXPECT_EQ(delivery.link, titleOnlyIssueURL(report.title(), address));
  EXPECT_EQ(delivery.body, report.body());
}

TEST(ReportDelivery, NothingWhenNotEvenTheTitleFits) {
  const std::string longAddress = "https://tracker.example/" + std::string(6000, 'a') + "?";
  const CorrectionReport report{.before = u"teh", .after = u"the", .backend = "m"};
  // The default value has no link and no body either, so nothing is put on the clipboard for a
  // page that cannot open.
  EXPECT_EQ(deliveryOf(report, longAddress), ReportDelivery{});
}

}  // namespace
}  // namespace quellmar
