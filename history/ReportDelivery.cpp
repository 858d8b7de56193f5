/*
 * Turns a history entry into a problem report and picks the way to deliver it. Delivery tries the
 * fullest link first and falls back to the title alone, then to nothing.
 */
#include "history/ReportDelivery.h"

#include "history/EntryTexts.h"
#include "history/IssueLink.h"

namespace quellmar {

CorrectionReport reportOf(const CorrectionHistory::Entry& entry,
                          const std::function<std::u16string(const std::string&)>& appName,
                          const std::function<std::string()>& describeModel) {
  return {
      .before = entry.before,
      .after = entry.after,
      .appName = entry.bundleID ? std::optional(appName(*entry.bundleID)) : std::nullopt,
      .bundleID = entry.bundleID,
      .editCount = entry.editCount,
      .backend = entry.models.empty() ? describeModel() : joinedModelNames(entry.models),
      .environment = ReportEnvironment::current(),
      .outcome = entry.outcome,
  };
}

ReportDelivery deliveryOf(const CorrectionReport& report, std::string_view address) {
  const std::u16string title = report.title();
  std::u16string body = report.body();
  // The body is only viewed here, so it is still whole when the fallback moves it out.
  if (auto link = issueURL(title, body, address)) return {ReportDelivery::Kind::openLink, std::move(*link), {}};
  if (auto link = titleOnlyIssueURL(title, address))
    return {ReportDelivery::Kind::copyBodyAndOpenLink, std::move(*link), std::move(body)};
  return {};
}

}  // namespace quellmar
