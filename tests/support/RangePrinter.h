#pragma once

#include <ostream>

#include "platform/text/Range.h"

namespace quellmar::text {

// Lets test failures show ranges as [start, end).
inline void PrintTo(Range range, std::ostream* os) { *os << '[' << range.start << ", " << range.end << ')'; }

}  // namespace quellmar::text
