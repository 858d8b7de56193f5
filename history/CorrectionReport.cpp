/*
 * Builds the text of problem reports: a title and Markdown body for one correction, and a shorter
 * body for a general report. body() puts both texts, shortened and fenced, before the decisions
 * and the details, which the other methods supply.
 */
#include "history/CorrectionReport.h"

#include "history/EntryTexts.h"
#include "history/ReportText.h"
#include "platform/text/Transform.h"
#include "platform/text/Utf.h"

namespace quellmar {

namespace {

constexpr std::size_t titleLineLimit = 60;
constexpr std::size_t decisionLineLimit = 120;

std::u16string decisionLine(const CorrectionNote& note) {
  std::u16string line = u"- " + firstLine(noteChangeText(note), decisionLineLimit) + u" (";
  // A note without a refusal reads "- change (applied)"; a refused one ends in "(not applied). "
  // and the refusal's message.
  if (!note.refusal) return line + u"applied)";
  return line + u"not applied). " + text::fromUtf8(note.refusal->message());
}

}  // namespace

std::u16string CorrectionReport::title() const {
  // Canonical equality ignores how characters are composed: an é stored as one code point equals
  // an e with a combining accent, so that difference alone counts as no correction.
  const std::u16string kind = text::canonicallyEqual(before, after) ? u"No correction" : u"Wrong correction";
  const std::u16string line = firstLine(before, titleLineLimit);
  // An empty first line leaves the kind alone, without a dangling colon.
  return line.empty() ? kind : kind + u": " + line;
}

std::u16string CorrectionReport::body() const {
  return u"### What is wrong with it? What should it have done instead?\n\n\n\n"
         u"Delete anything below that you would rather not make public.\n\n### Before\n" +
         codeFence(cutLongText(before)) + u"\n\n### After\n" + codeFence(cutLongText(after)) + u"\n" + decisions() +
         u"\n### Details\nApp: " + appDescription() + u"\nLanguage: " + languageList() + u"\nChanges applied: " +
         text::fromUtf8(std::to_string(editCount)) + u"\nModel: " + text::fromUtf8(backend) + u"\n" +
         environment.detailLines();
}

std::u16string CorrectionReport::decisions() const {
  // The heading goes too when there are no notes. body() adds a newline on either side, so one
  // blank line still separates the fence from the details.
  if (outcome.notes.empty()) return {};
  std::u16string out = u"\n### What it decided\n";
  for (std::size_t i = 0; i < outcome.notes.size(); ++i) {
    if (i > 0) out += u"\n";
    out += decisionLine(outcome.notes[i]);
  }
  return out + u"\n";
}

std::u16string CorrectionReport::appDescription() const {
  if (appName && bundleID) return *appName + u" (" + text::fromUtf8(*bundleID) + u")";
  if (appName) return *appName;
  if (bundleID) return text::fromUtf8(*bundleID);
  return u"unknown";
}

std::u16string CorrectionReport::languageList() const {
  return outcome.languages.empty() ? std::u16string(u"none corrected") : languageNames(outcome.languages);
}

std::u16string problemReportBody(std::string_view model, const ReportEnvironment& environment) {
  return u"### What happened?\n\n\n\n### What did you expect instead?\n\n\n\n### Details\nModel: " +
         text::fromUtf8(model) + u"\n" + environment.detailLines();
}

}  // namespace quellmar
