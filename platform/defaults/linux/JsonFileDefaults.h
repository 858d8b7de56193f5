#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/defaults/DefaultsJson.h"
#include "platform/defaults/DefaultsProblems.h"
#include "platform/defaults/UserDefaults.h"

namespace quellmar::platform {

// User defaults in one JSON file. Every change takes an exclusive lock on
// "<file>.lock", reads the file again, changes its one key and replaces the
// file atomically, so copies of the application that share the file lose
// none of each other's keys, also those this copy cannot read (kept as the
// file holds them). A file that cannot be read as settings (not a JSON
// object, not UTF-8, over 1 MB, nested too deep, not a regular file,
// unreadable) is renamed "<file>.unreadable-<UTC time>" and never
// overwritten. A change that cannot
// be saved stays in memory for this run and is tried again with the next.
class JsonFileDefaults final : public UserDefaults {
 public:
  explicit JsonFileDefaults(std::filesystem::path file);

  // The process's one shared domain, "quellmar/settings.json" in the
  // user's config folder, made on first use.
  static JsonFileDefaults& standard();

  std::optional<DefaultsValue> object(std::string_view key) const override;
  void set(std::string_view key, DefaultsValue value) override;
  void remove(std::string_view key) override;
  void setProblemReporter(ProblemReporter reporter) override;

  const std::filesystem::path& file() const { return file_; }

 private:
  // What the file holds now; none when there is no readable file (it was
  // missing, or has just been set aside). Fails when an unreadable file
  // cannot be set aside.
  std::expected<std::optional<SettingsFile>, std::string> readFile(bool holdsLock);
  void change(std::string_view key, std::optional<DefaultsValue> value);
  std::expected<void, std::string> save();

  std::filesystem::path file_;
  SettingsFile settings_;
  // Changes that have not reached the file yet; none stands for a removal.
  std::map<std::string, std::optional<DefaultsValue>, std::less<>> unsaved_;
  DefaultsProblems problems_;
};

}  // namespace quellmar::platform
