/*
 * Answers the three questions about a retention choice, its age limit, footer line and picker
 * label, from one constant table. Each public function looks up the row for the case and returns
 * one field of it.
 */
#include "history/HistoryRetention.h"

#include <array>

namespace quellmar {

namespace {

struct RetentionFacts {
  std::optional<std::chrono::seconds> ageLimit;
  // The views point at string literals, so they stay valid after the row that held them is gone.
  std::string_view summary;
  std::string_view pickerLabel;
};

constexpr RetentionFacts facts(HistoryRetention retention) {
  using std::chrono::hours;
  // The enumerator's value is the row index, so rows must follow the declaration order of
  // HistoryRetention, and a new case needs its row at the same position. Off and untilQuit both
  // have no limit; callers must tell them apart by the case itself.
  constexpr std::array<RetentionFacts, 5> table{{
      {std::nullopt, "History is off.", "Keep nothing"},
      {hours(1), "Kept in memory for 1 hour, then dropped. Never written to disk.", "1 hour"},
      {hours(3), "Kept in memory for 3 hours, then dropped. Never written to disk.", "3 hours"},
      {hours(8), "Kept in memory for 8 hours, then dropped. Never written to disk.", "8 hours"},
      {std::nullopt, "Kept until Quellmar quits. Never written to disk.", "Until Quellmar quits"},
  }};
  return table[static_cast<std::size_t>(retention)];
}

}  // namespace

std::optional<std::chrono::seconds> ageLimit(HistoryRetention retention) { return facts(retention).ageLimit; }

std::string_view summary(HistoryRetention retention) { return facts(retention).summary; }

std::string_view pickerLabel(HistoryRetention retention) { return facts(retention).pickerLabel; }

}  // namespace quellmar
