/*
 * Prints a TextEdit as its half-open range and both texts in UTF-8, to make failed comparisons
 * readable.
 */
#pragma once

#include <ostream>

#include "pipeline/TextEdit.h"
#include "platform/text/Utf.h"

namespace quellmar {

inline void PrintTo(const TextEdit& edit, std::ostream* os) {
  *os << "[" << edit.range.start << ", " << edit.range.end << ") \"" << text::toUtf8(edit.original) << "\" -> \""
      << text::toUtf8(edit.replacement) << "\"";
}

}  // namespace quellmar
