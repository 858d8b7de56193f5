/*
 * Keeps past corrections newest first and bounds them by age and count. Both record() and a change
 * of retention end in prune(). Age is checked only there, so an entry can outlast its limit until
 * the next call.
 */
#include "history/CorrectionHistory.h"

#include <utility>

#include "platform/concurrency/MainThread.h"

namespace quellmar {

CorrectionHistory::CorrectionHistory(std::function<Date()> now) : now_(std::move(now)) {}

void CorrectionHistory::setRetention(HistoryRetention retention) {
  platform::assertMainThread();
  if (!retention_.set(retention)) return;
  if (retention == HistoryRetention::off) clear();
  prune();
}

void CorrectionHistory::record(Entry entry) {
  platform::assertMainThread();
  if (retention_.get() == HistoryRetention::off) return;
  entries_.modify([&](std::vector<Entry>& entries) {
    entries.insert(entries.begin(), std::move(entry));
    return true;
  });
  prune();
}

void CorrectionHistory::prune() {
  platform::assertMainThread();
  const Date now = now_();
  const auto limit = ageLimit(retention_.get());
  // Without a limit nothing expires. With three hours at 12:00, an entry of 8:59 goes and one of
  // exactly 9:00 stays.
  const auto expired = [&](const Entry& entry) { return limit && entry.date < now - *limit; };
  entries_.modify([&](std::vector<Entry>& entries) {
    bool changed = false;
    for (Entry& entry : entries) {
      if (entry.date <= now) continue;
      entry.date = now;
      changed = true;
    }
    // The erase stands left of the ||, so that it runs even when a date was changed.
    return std::erase_if(entries, expired) > 0 || changed;
  });
  entries_.modify([](std::vector<Entry>& entries) {
    if (entries.size() <= capacity) return false;
    entries.erase(entries.begin() + capacity, entries.end());
    return true;
  });
}

void CorrectionHistory::clear() {
  platform::assertMainThread();
  entries_.set({});
}

}  // namespace quellmar
