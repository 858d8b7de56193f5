#include "history/CorrectionHistory.h"

#include <algorithm>
#include <utility>

namespace quellmar {

CorrectionHistory::CorrectionHistory(std::function<Date()> now) : now_(std::move(now)) {}

void CorrectionHistory::setRetention(HistoryRetention retention) {
  if (!retention_.set(retention)) return;
  if (retention == HistoryRetention::off) clear();
  prune();
}

void CorrectionHistory::prune() {
  if (const auto limit = ageLimit(retention_.get())) {
    const Date cutOff = now_() - *limit;
    const auto expired = [cutOff](const Entry& entry) { return entry.date < cutOff; };
    // Copies the list only when something goes.
    if (std::ranges::any_of(entries_.get(), expired))
      entries_.update([&](std::vector<Entry>& entries) { std::erase_if(entries, expired); });
  }
  if (entries_.get().size() > capacity)
    entries_.update([](std::vector<Entry>& entries) { entries.erase(entries.begin() + capacity, entries.end()); });
}

void CorrectionHistory::clear() { entries_.set({}); }

}  // namespace quellmar
