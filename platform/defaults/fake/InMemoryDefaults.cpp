/*
 * Keeps values in a map and logs each set or remove through record, which also raises the
 * simulated save failure once the change is already in memory.
 */
#include "platform/defaults/fake/InMemoryDefaults.h"

#include <algorithm>

namespace quellmar::platform {

std::optional<DefaultsValue> InMemoryDefaults::object(std::string_view key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

void InMemoryDefaults::set(std::string_view key, DefaultsValue value) {
  // Copied here because the value is moved into the log next.
  values_.insert_or_assign(std::string(key), value);
  record(key, std::move(value));
}

void InMemoryDefaults::remove(std::string_view key) {
  if (const auto found = values_.find(key); found != values_.end()) values_.erase(found);
  // Logged even when the key held nothing, so the log counts calls, not differences.
  record(key, std::nullopt);
}

void InMemoryDefaults::setProblemReporter(ProblemReporter reporter) { problems_.setReporter(std::move(reporter)); }

std::size_t InMemoryDefaults::changeCount(std::string_view key) const {
  return static_cast<std::size_t>(
      std::ranges::count_if(changes_, [key](const Change& change) { return change.key == key; }));
}

void InMemoryDefaults::record(std::string_view key, std::optional<DefaultsValue> value) {
  changes_.push_back({std::string(key), std::move(value)});
  // DefaultsProblems passes on only the first of these failures.
  if (failure_) problems_.failedWrite(*failure_);
}

}  // namespace quellmar::platform
