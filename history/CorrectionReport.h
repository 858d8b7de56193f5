#pragma once

#include <optional>
#include <string>

#include "history/ReportEnvironment.h"
#include "pipeline/CorrectionOutcome.h"

namespace quellmar {

// A problem report about one past correction, built for one report and dropped.
struct CorrectionReport {
  std::u16string before;
  std::u16string after;
  // The application's display name; none without a bundle identifier.
  std::optional<std::u16string> appName;
  std::optional<std::string> bundleID;
  int editCount = 0;
  // The models asked, joined with ", ", or the active model's name.
  std::string backend;
  ReportEnvironment environment;
  CorrectionOutcome outcome;

  // "No correction" or "Wrong correction", then ": " and the first line of `before`.
  std::u16string title() const;
  // The Markdown body: the question, both texts fenced, the decisions and the details.
  std::u16string body() const;

  // "\n### What it decided\n" with a line per note, or empty without notes.
  std::u16string decisions() const;
  // "Name (identifier)", the name or the identifier alone, or "unknown".
  std::u16string appDescription() const;
  // The display names of the corrected languages, or "none corrected".
  std::u16string languageList() const;
};

// The body of a general report from the status menu.
std::u16string problemReportBody(std::string_view model, const ReportEnvironment& environment);

}  // namespace quellmar
