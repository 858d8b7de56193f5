/*
 * Prints notes readably in GoogleTest failures; argument-dependent lookup finds PrintTo because it
 * shares the note's namespace.
 */
#pragma once

#include <ostream>

#include "pipeline/CorrectionNote.h"
#include "platform/text/Utf.h"

namespace quellmar {

inline void PrintTo(const CorrectionNote& note, std::ostream* os) {
  *os << "{\"" << text::toUtf8(note.before) << "\"";
  if (note.after) *os << " -> \"" << text::toUtf8(*note.after) << "\"";
  if (note.refusal) *os << ", " << rawValue(note.refusal->kind());
  *os << "}";
}

}  // namespace quellmar
