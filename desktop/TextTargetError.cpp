/*
 * Builds the texts of a failed target lookup: the detail and description handed to the base class
 * at construction, and the sentence for the user, composed on request. The first two carry the
 * length or bundle identifier, while the application's name appears only in the user's sentence.
 */
#include "desktop/TextTargetError.h"

#include <fmt/core.h>

namespace quellmar::desktop {
namespace {

using Kind = TextTargetErrorKind;

// "count: 8001", "bundleID: \"org.example\"", or nothing for a case without a payload.
std::string labelledPayload(Kind kind, std::int64_t count, const std::string& bundleID) {
  // The bundle cases give a payload even when the identifier is empty, so their description keeps
  // its parentheses: appDenied(bundleID: "").
  switch (kind) {
    case Kind::tooLong: return fmt::format("count: {}", count);
    case Kind::appDenied:
    case Kind::appNotListed:
    case Kind::notShown:
    case Kind::contentsNotShown: return fmt::format("bundleID: \"{}\"", bundleID);
    default: return {};
  }
}

// The case name with its labelled payload in parentheses: "tooLong(count: 8001)".
std::string described(Kind kind, const std::string& payload) {
  const std::string name(rawValue(kind));
  return payload.empty() ? name : fmt::format("{}({})", name, payload);
}

}  // namespace

// The base is initialised before the members, so both payloads are built from the parameters
// before the strings are moved out of them.
TextTargetError::TextTargetError(Kind kind, std::int64_t count, std::string bundleID, std::string appName)
    : CaseError(kind, labelledPayload(kind, count, bundleID), described(kind, labelledPayload(kind, count, bundleID))),
      count_(count),
      bundleID_(std::move(bundleID)),
      appName_(std::move(appName)) {}

// What was missing is looked at first, because it gives a sentence to kinds that have none of
// their own: noFocusedElement is silent by itself, but with Missing::answer it tells the user the
// application did not answer.
std::optional<std::string> TextTargetError::message() const {
  const std::string app = appName_.empty() ? "That app" : appName_;
  switch (missing_) {
    case Missing::nothing: break;
    case Missing::text: return fmt::format("{} shows no text that Quellmar can read.", app);
    case Missing::answer: return fmt::format("{} did not answer, so Quellmar could not read its text.", app);
    case Missing::matchingLength:
      return fmt::format("{} reports a length that does not match its text, so Quellmar left it alone.", app);
  }
  switch (kind()) {
    case Kind::tooLong: return fmt::format("That field is too long to correct ({} characters).", count_);
    case Kind::appNotListed: return "Quellmar only corrects in the apps you listed.";
    case Kind::notTrusted: return "Quellmar needs accessibility access.";
    case Kind::focusMoved: return "Quellmar stopped because you switched apps.";
    case Kind::notShown:
      // The name falls mid-sentence here, hence the lower-case fallback instead of the capitalised
      // one above.
      return fmt::format(
          "Quellmar cannot read fields in {} yet: it shows none to assistive programs. If it was started before "
          "accessibility was switched on, restart it.",
          appName_.empty() ? "that app" : appName_);
    case Kind::contentsNotShown:
      return fmt::format(
          "Quellmar cannot read fields in {} yet: it shows nothing inside its windows to assistive programs. "
          "Browsers and apps built on them show their fields when started with --force-renderer-accessibility.",
          appName_.empty() ? "that app" : appName_);
    // Reached by appDenied, noFocusedElement, secureField, notEditable, unreadable and empty; a
    // new kind stays silent too until it gets a case.
    default: return std::nullopt;
  }
}

}  // namespace quellmar::desktop
