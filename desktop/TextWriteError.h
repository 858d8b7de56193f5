#pragma once

#include "platform/util/CaseNames.h"

namespace quellmar::desktop {

// How a write succeeded; logged by case name.
enum class TextWriteMethod { edits, wholeValue, paste };

// Why a write failed.
enum class TextWriteError {
  ineffective,          // nothing to write, or no method changed the field
  diverged,             // the field no longer holds what the correction started from
  wouldFlattenField,    // only a whole-value write was left, over part of a field
  wouldLoseContent,     // the field holds parts a plain string cannot carry
  focusMoved,           // the field lost the focus before the paste
  cancelled,            // the run was cancelled before the next step that writes
  clipboardIncomplete,  // a paste would have lost part of the user's clipboard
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
struct CaseNameTable<desktop::TextWriteError> {
  static constexpr CaseNames<desktop::TextWriteError, 7> names{{{
      {desktop::TextWriteError::ineffective, "ineffective"},
      {desktop::TextWriteError::diverged, "diverged"},
      {desktop::TextWriteError::wouldFlattenField, "wouldFlattenField"},
      {desktop::TextWriteError::wouldLoseContent, "wouldLoseContent"},
      {desktop::TextWriteError::focusMoved, "focusMoved"},
      {desktop::TextWriteError::cancelled, "cancelled"},
      {desktop::TextWriteError::clipboardIncomplete, "clipboardIncomplete"},
  }}};
};

}  // namespace quellmar
