#pragma once

#include "platform/util/CaseNames.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quellmar::desktop {

// Why no text target could be resolved.
struct TextTargetError {
  enum class Kind {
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

  Kind kind;
  std::int64_t count = 0;  // tooLong
  std::string bundleID;    // appDenied, appNotListed, notShown, contentsNotShown
  std::string appName;     // notShown, contentsNotShown: the application's name, empty when unknown

  static TextTargetError tooLong(std::int64_t count) { return {Kind::tooLong, count, {}, {}}; }
  static TextTargetError appDenied(std::string bundleID) { return {Kind::appDenied, 0, std::move(bundleID), {}}; }
  static TextTargetError appNotListed(std::string bundleID) {
    return {Kind::appNotListed, 0, std::move(bundleID), {}};
  }
  static TextTargetError notShown(Kind kind, std::string bundleID, std::string appName) {
    return {kind, 0, std::move(bundleID), std::move(appName)};
  }
  static TextTargetError of(Kind kind) { return {kind, 0, {}, {}}; }

  // The user text, none for the cases the user is not told about.
  std::optional<std::string> message() const;
  // The case name with its labelled payload: "tooLong(count: 8001)".
  std::string description() const;

  friend bool operator==(const TextTargetError&, const TextTargetError&) = default;
};

}  // namespace quellmar::desktop

namespace quellmar {

template <>
struct CaseNameTable<desktop::TextTargetError::Kind> {
  using Kind = desktop::TextTargetError::Kind;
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
