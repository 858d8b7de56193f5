/*
 * Decides when two notes count as the same; a missing proposal matches only another missing one,
 * not an empty text.
 */
#include "pipeline/CorrectionNote.h"

#include "platform/text/Transform.h"

namespace quellmar {

bool operator==(const CorrectionNote& a, const CorrectionNote& b) {
  // The has_value() comparison must come first: once it holds and a.after is set, b.after is set
  // too and can be dereferenced.
  const bool sameAfter = a.after.has_value() == b.after.has_value() &&
                         (!a.after || text::canonicallyEqual(*a.after, *b.after));
  return text::canonicallyEqual(a.before, b.before) && sameAfter && a.refusal == b.refusal;
}

}  // namespace quellmar
