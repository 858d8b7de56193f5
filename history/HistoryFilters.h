#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "history/CorrectionHistory.h"
#include "history/ShowFilter.h"
#include "pipeline/CorrectionLanguage.h"

namespace quellmar {

// The history window's three filters; nothing chosen shows every entry.
struct HistoryFilters {
  // A bundle identifier; none for all applications.
  std::optional<std::string> app;
  // None for all languages.
  std::optional<CorrectionLanguage> language;
  ShowFilter show = ShowFilter::all;

  // Whether `entry` passes all three: it comes from the chosen application
  // (an entry without one never does while one is chosen), it corrected the
  // chosen language, and the show filter includes it.
  bool matches(const CorrectionHistory::Entry& entry) const;

  // Back to nothing chosen.
  void showEverything() { *this = {}; }

  friend bool operator==(const HistoryFilters&, const HistoryFilters&) = default;
};

// The applications the App menu offers: every bundle identifier an entry
// carries, once, sorted by `nameOf` in the user's order, ignoring case.
std::vector<std::string> appChoices(std::span<const CorrectionHistory::Entry> entries,
                                    const std::function<std::u16string(const std::string&)>& nameOf);

// The languages the Language menu offers: those some entry corrected, in
// declaration order.
std::vector<CorrectionLanguage> languageChoices(std::span<const CorrectionHistory::Entry> entries);

// "<shown> of <all>" while filtered; else the corrections, the entries that
// changed something ("No corrections", "1 correction", "<n> corrections"),
// then the runs that changed nothing, when there are any (", 1 run without
// changes", ", <n> runs without changes").
std::u16string countText(std::size_t shown, std::span<const CorrectionHistory::Entry> entries);

}  // namespace quellmar
