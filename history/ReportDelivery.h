#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "history/CorrectionHistory.h"
#include "history/CorrectionReport.h"
#include "platform/bundle/BuildInfo.h"

namespace quellmar {

// The problem report of a past correction: its application named as the
// desktop names it (`appName` of the bundle identifier), its models, or
// `describeModel` (the model in use now) when it names none.
CorrectionReport reportOf(const CorrectionHistory::Entry& entry,
                          const std::function<std::u16string(const std::string&)>& appName,
                          const std::function<std::string()>& describeModel);

// How a confirmed report reaches the tracker.
struct ReportDelivery {
  enum class Kind {
    // Open `link`, which carries the title and body.
    openLink,
    // Too long for a link: put `body` on the clipboard, open `link` (the
    // title alone, cut to fit) and tell the user.
    copyBodyAndOpenLink,
    // Not even the title makes a link: do nothing.
    nothing,
  };

  Kind kind = Kind::nothing;
  std::string link;
  std::u16string body;

  friend bool operator==(const ReportDelivery&, const ReportDelivery&) = default;
};

ReportDelivery deliveryOf(const CorrectionReport& report,
                          std::string_view address = platform::build_info::newIssueAddress);

}  // namespace quellmar
