/*
 * Names the kinds of change the history can be filtered by and tests entries against them.
 */
#include "history/ShowFilter.h"

#include <algorithm>

#include "platform/text/Transform.h"

namespace quellmar {

std::u16string_view title(ShowFilter filter) {
  switch (filter) {
    case ShowFilter::all: return u"Everything";
    case ShowFilter::changed: return u"Changed something";
    case ShowFilter::refused: return u"Refused something";
  }
  return {};
}

bool includes(ShowFilter filter, const CorrectionHistory::Entry& entry) {
  switch (filter) {
    case ShowFilter::all: return true;
    // Canonical comparison: "é" as one code point equals "e" plus a combining accent, so that
    // difference alone is no change.
    case ShowFilter::changed: return !text::canonicallyEqual(entry.before, entry.after);
    case ShowFilter::refused:
      // One refusal suffices, even if other edits were applied.
      return std::ranges::any_of(entry.outcome.notes, [](const CorrectionNote& note) { return note.refusal.has_value(); });
  }
  return false;
}

}  // namespace quellmar
