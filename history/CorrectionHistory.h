#pragma once

#include <chrono>
#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "history/HistoryRetention.h"
#include "pipeline/CorrectionOutcome.h"
#include "platform/observation/Observable.h"
#include "platform/util/Uuid.h"

namespace quellmar {

using Date = std::chrono::system_clock::time_point;

// A date that must be given: an entry made without one would be dated 1970
// and vanish at the next prune.
struct RequiredDate : Date {
  template <std::convertible_to<Date> D>
  RequiredDate(D date) : Date(date) {}
};

// The corrections made since launch, newest first, kept in memory only.
// Lives on the main thread.
class CorrectionHistory {
 public:
  // One past correction. Equal only when every field is, id included.
  struct Entry {
    Uuid id = Uuid::random();
    // When the run was recorded, after the write.
    RequiredDate date;
    // The application that owned the field, when it has an identifier.
    std::optional<std::string> bundleID;
    // The field's whole text before and after; equal when nothing changed.
    std::u16string before;
    std::u16string after;
    int editCount = 0;
    // Display names of the models asked, in the order first asked.
    std::vector<std::string> models;
    CorrectionOutcome outcome;

    friend bool operator==(const Entry&, const Entry&) = default;
  };

  static constexpr std::size_t capacity = 50;

  // Starts with threeHours and no entries; `now` tells the time for prune().
  explicit CorrectionHistory(std::function<Date()> now = [] { return std::chrono::system_clock::now(); });
  CorrectionHistory(const CorrectionHistory&) = delete;
  CorrectionHistory& operator=(const CorrectionHistory&) = delete;

  const platform::Observable<HistoryRetention>& retention() const { return retention_; }
  // Does nothing for the current value. A new value is stored and told; off
  // then empties the entries; last, whatever the value, prune() runs.
  void setRetention(HistoryRetention retention);

  // Newest first.
  platform::Observable<std::vector<Entry>>& entries() { return entries_; }
  const platform::Observable<std::vector<Entry>>& entries() const { return entries_; }

  // Records a correction: inserts `entry` at the front, without copying the
  // entries already held, then prunes. Under off nothing is recorded.
  void record(Entry entry);

  // Drops the entries dated before now minus the age limit (one change),
  // then everything past the first 50 (another change). An entry dated
  // after now (the clock was set back) is dated now, so that it ages out.
  void prune();

  // Empties the entries; the retention stays.
  void clear();

 private:
  std::function<Date()> now_;
  platform::Observable<HistoryRetention> retention_{HistoryRetention::threeHours};
  platform::Observable<std::vector<Entry>> entries_;
};

}  // namespace quellmar
