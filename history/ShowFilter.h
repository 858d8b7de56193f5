#pragma once

#include <array>
#include <string_view>

#include "history/CorrectionHistory.h"

namespace quellmar {

// The history window's filter by kind of change, identified by its title.
enum class ShowFilter { all, changed, refused };

inline constexpr std::array allShowFilters{ShowFilter::all, ShowFilter::changed, ShowFilter::refused};

// "Everything", "Changed something" or "Refused something".
std::u16string_view title(ShowFilter filter);

// all keeps every entry; changed those whose text changed; refused those
// with a note that carries a refusal.
bool includes(ShowFilter filter, const CorrectionHistory::Entry& entry);

}  // namespace quellmar
