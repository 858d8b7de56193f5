#include "history/HistoryRetention.h"

#include <array>

namespace quellmar {

namespace {

struct RetentionFacts {
  std::optional<std::chrono::seconds> ageLimit;
  std::string_view summary;
};

constexpr RetentionFacts facts(HistoryRetention retention) {
  using std::chrono::hours;
  constexpr std::array<RetentionFacts, 5> table{{
      {std::nullopt, "History is off."},
      {hours(1), "Kept in memory for 1 hour, then dropped. Never written to disk."},
      {hours(3), "Kept in memory for 3 hours, then dropped. Never written to disk."},
      {hours(8), "Kept in memory for 8 hours, then dropped. Never written to disk."},
      {std::nullopt, "Kept until Quellmar quits. Never written to disk."},
  }};
  return table[static_cast<std::size_t>(retention)];
}

}  // namespace

std::optional<std::chrono::seconds> ageLimit(HistoryRetention retention) { return facts(retention).ageLimit; }

std::string_view summary(HistoryRetention retention) { return facts(retention).summary; }

}  // namespace quellmar
