#pragma once

#include "platform/util/CaseError.h"
#include "platform/util/CaseNames.h"

namespace quellmar::desktop {

// How a write succeeded; logged by case name.
enum class TextWriteMethod { edits, wholeValue, paste };

// Why a write failed.
enum class TextWriteErrorKind {
  ineffective,          // nothing to write, or no method changed the field
  diverged,             // the field no longer holds what the correction started from
  wouldFlattenField,    // only a whole-value write was left, over part of a field
  wouldLoseContent,     // the field holds parts a plain string cannot carry
  focusMoved,           // the field lost the focus before the paste
  cancelled,            // the run was cancelled before anything was written
  clipboardIncomplete,  // a paste would have lost part of the user's clipboard
  timedOut,             // the application did not answer in time; the field is as the write found it
  partlyWritten,        // it stopped answering mid-write, and the field may hold part of the write
  pasteUnavailable,     // only a paste was left, and the session cannot paste
};

}  // namespace quellmar::desktop

namespace quellmar {

template <>
struct CaseNameTable<desktop::TextWriteMethod> {
  static constexpr CaseNames<desktop::TextWriteMethod, 3> names{{{
      {desktop::TextWriteMethod::edits, "edits"},
      {desktop::TextWriteMethod::wholeValue, "wholeValue"},
      {desktop::TextWriteMethod::paste, "paste"},
  }}};
};

template <>
struct CaseNameTable<desktop::TextWriteErrorKind> {
  static constexpr CaseNames<desktop::TextWriteErrorKind, 10> names{{{
      {desktop::TextWriteErrorKind::ineffective, "ineffective"},
      {desktop::TextWriteErrorKind::diverged, "diverged"},
      {desktop::TextWriteErrorKind::wouldFlattenField, "wouldFlattenField"},
      {desktop::TextWriteErrorKind::wouldLoseContent, "wouldLoseContent"},
      {desktop::TextWriteErrorKind::focusMoved, "focusMoved"},
      {desktop::TextWriteErrorKind::cancelled, "cancelled"},
      {desktop::TextWriteErrorKind::clipboardIncomplete, "clipboardIncomplete"},
      {desktop::TextWriteErrorKind::timedOut, "timedOut"},
      {desktop::TextWriteErrorKind::partlyWritten, "partlyWritten"},
      {desktop::TextWriteErrorKind::pasteUnavailable, "pasteUnavailable"},
  }}};
};

}  // namespace quellmar

namespace quellmar::desktop {

// A write that failed.
using TextWriteError = CaseError<TextWriteErrorKind>;

}  // namespace quellmar::desktop
