#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/defaults/DefaultsProblems.h"
#include "platform/defaults/UserDefaults.h"

namespace quellmar::platform {

// User defaults in memory, with a log of every change and failures to save
// that a test switches on.
class InMemoryDefaults final : public UserDefaults {
 public:
  // One set or remove, in order; a removal has no value.
  struct Change {
    std::string key;
    std::optional<DefaultsValue> value;
    friend bool operator==(const Change&, const Change&) = default;
  };

  InMemoryDefaults() = default;
  explicit InMemoryDefaults(DefaultsValue::Dictionary values) : values_(std::move(values)) {}

  std::optional<DefaultsValue> object(std::string_view key) const override;
  void set(std::string_view key, DefaultsValue value) override;
  void remove(std::string_view key) override;
  void setProblemReporter(ProblemReporter reporter) override;

  // From now on every change is kept in memory but reported as not saved,
  // for `reason`; none saves again.
  void failSaves(std::optional<std::string> reason) { failure_ = std::move(reason); }

  const DefaultsValue::Dictionary& values() const { return values_; }
  const std::vector<Change>& changes() const { return changes_; }
  // The changes of one key.
  std::size_t changeCount(std::string_view key) const;
  void clearChanges() { changes_.clear(); }

 private:
  void record(std::string_view key, std::optional<DefaultsValue> value);

  DefaultsValue::Dictionary values_;
  std::vector<Change> changes_;
  std::optional<std::string> failure_;
  DefaultsProblems problems_;
};

}  // namespace quellmar::platform
