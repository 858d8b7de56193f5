#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/util/CaseError.h"
#include "platform/util/CaseNames.h"

namespace quellmar::desktop {

// Why no text target could be resolved.
enum class TextTargetErrorKind {
  tooLong,          // the text is longer than 8000 UTF-16 units; `count` holds its length
  appDenied,        // the frontmost application is in the denied set
  appNotListed,     // the allowed set is not empty and lacks the application
  notTrusted,       // this process may not read other applications' fields
  noFocusedElement, // no frontmost application, or it has no focused element
  secureField,      // the focused element is a password field (or might be)
  notEditable,      // neither the selection nor the value can be set
  unreadable,       // the element's value is not a string
  empty,            // the text is empty after trimming whitespace and newlines
  focusMoved,       // the field's application is no longer in front
  notShown,         // the frontmost application shows nothing to assistive programs; `appName` names it
  contentsNotShown, // it shows its windows but nothing inside them (a browser's pages); `appName` names it
};

}  // namespace quellmar::desktop

namespace quellmar {

template <>
struct CaseNameTable<desktop::TextTargetErrorKind> {
  using Kind = desktop::TextTargetErrorKind;
  static constexpr CaseNames<Kind, 12> names{{{
      {Kind::tooLong, "tooLong"},
      {Kind::appDenied, "appDenied"},
      {Kind::appNotListed, "appNotListed"},
      {Kind::notTrusted, "notTrusted"},
      {Kind::noFocusedElement, "noFocusedElement"},
      {Kind::secureField, "secureField"},
      {Kind::notEditable, "notEditable"},
      {Kind::unreadable, "unreadable"},
      {Kind::empty, "empty"},
      {Kind::focusMoved, "focusMoved"},
      {Kind::notShown, "notShown"},
      {Kind::contentsNotShown, "contentsNotShown"},
  }}};
};

}  // namespace quellmar

namespace quellmar::desktop {

// A text target that could not be resolved, with the text's length or the
// application where its case names one. Its detail is the labelled payload
// and its description "tooLong(count: 8001)".
class TextTargetError : public CaseError<TextTargetErrorKind> {
 public:
  // What an application in front gave no field for, where the user is told
  // (on this platform whole applications show no text): none, its text,
  // an answer, or a text whose length matches it.
  enum class Missing { nothing, text, answer, matchingLength };

  explicit TextTargetError(TextTargetErrorKind kind) : TextTargetError(kind, 0, {}, {}) {}

  static TextTargetError tooLong(std::int64_t count) { return {TextTargetErrorKind::tooLong, count, {}, {}}; }
  static TextTargetError appDenied(std::string bundleID) {
    return {TextTargetErrorKind::appDenied, 0, std::move(bundleID), {}};
  }
  static TextTargetError appNotListed(std::string bundleID) {
    return {TextTargetErrorKind::appNotListed, 0, std::move(bundleID), {}};
  }
  // notShown or contentsNotShown.
  static TextTargetError notShown(TextTargetErrorKind kind, std::string bundleID, std::string appName) {
    return {kind, 0, std::move(bundleID), std::move(appName)};
  }
  // noFocusedElement or unreadable, in the application named `appName`
  // (empty when unknown); the description stays the case's alone.
  static TextTargetError missingIn(TextTargetErrorKind kind, std::string appName, Missing missing) {
    TextTargetError error(kind, 0, {}, std::move(appName));
    error.missing_ = missing;
    return error;
  }

  // tooLong: the text's length.
  std::int64_t count() const { return count_; }
  // appDenied, appNotListed, notShown, contentsNotShown.
  const std::string& bundleID() const { return bundleID_; }
  // notShown, contentsNotShown, and those made by missingIn: the
  // application's name, empty when unknown.
  const std::string& appName() const { return appName_; }
  Missing missing() const { return missing_; }

  // The user text, none for the cases the user is not told about.
  std::optional<std::string> message() const;

  friend bool operator==(const TextTargetError&, const TextTargetError&) = default;

 private:
  TextTargetError(TextTargetErrorKind kind, std::int64_t count, std::string bundleID, std::string appName);

  std::int64_t count_;
  std::string bundleID_;
  std::string appName_;
  Missing missing_ = Missing::nothing;
};

}  // namespace quellmar::desktop
