// The settings store: reading a full settings file into Preferences, and one
// stored language-settings assignment (lock, read again, write, fsync).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "app/LanguageSettingsCoding.h"
#include "app/Preferences.h"
#include "platform/defaults/linux/JsonFileDefaults.h"
#include "platform/loginitem/fake/FakeLoginItemService.h"

namespace {

using namespace quellmar;
namespace fs = std::filesystem;
using platform::DefaultsValue;

class SettingsFolder {
 public:
  // mkdtemp writes the final name over the six X characters in place, so it needs the string's own
  // writable buffer. The folder exists once the constructor returns, but settings.json does not
  // until something writes it.
  SettingsFolder() {
    std::string pattern = (fs::temp_directory_path() / "quellmar-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~SettingsFolder() { fs::remove_all(path_); }
  fs::path file() const { return path_ / "settings.json"; }

 private:
  fs::path path_;
};

// The two variants differ only in each language's model, a local one or none, while the enabled
// flag and the rules stay the same.
LanguageSettingsMap everyLanguage(bool alternate) {
  LanguageSettingsMap settings;
  for (const CorrectionLanguage language : allCases<CorrectionLanguage>())
    settings[language] = {true, alternate ? std::optional(ModelChoice::local(LocalModel::qwen35_2b)) : std::nullopt,
                          defaultRules(language)};
  return settings;
}

// Every key the store reads, the languages with their own models.
void writeFullFile(const fs::path& file) {
  platform::JsonFileDefaults defaults(file);
  platform::FakeLoginItemService loginItems;
  Preferences preferences(defaults, loginItems, nullptr);
  preferences.setDoubleTapEnabled(true);
  preferences.setDoubleTapModifier(TapModifier::option);
  preferences.setHotKeyEnabled(true);
  preferences.setHotKey({49, 6400});
  preferences.setCancelKey({53, 0});
  preferences.setBackend(CorrectorBackend::local);
  preferences.setLocalModel(LocalModel::qwen35_2b);
  // Hands the list back to its own setter, so this key is assigned like the others while its value
  // stays as it was.
  preferences.setDeniedBundleIDs(preferences.deniedBundleIDs().get());
  preferences.setAllowedBundleIDs({"org.gnome.TextEditor", "org.kde.kate"});
  preferences.setHistoryRetention(HistoryRetention::eightHours);
  preferences.setLanguageSettings(everyLanguage(true));
}

// The store and the Preferences are built anew in each iteration, so every pass starts from the
// file and not from values an earlier pass has read.
void BM_PreferencesFromAFullFile(benchmark::State& state) {
  SettingsFolder folder;
  writeFullFile(folder.file());
  platform::FakeLoginItemService loginItems;
  for (auto _ : state) {
    platform::JsonFileDefaults defaults(folder.file());
    Preferences preferences(defaults, loginItems, nullptr);
    benchmark::DoNotOptimize(preferences.enabledLanguages());
  }
}
BENCHMARK(BM_PreferencesFromAFullFile)->Unit(benchmark::kMicrosecond);

// Takes its own copy to sort and rounds the index down, without interpolating. It needs at least
// one value, since the unsigned size() - 1 would wrap on an empty vector.
double percentile(std::vector<double> values, double fraction) {
  std::ranges::sort(values);
  return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

// One sample per repetition, so that the median and p95 are of single assignments.
void BM_StoredLanguageSettingsAssignment(benchmark::State& state) {
  static SettingsFolder folder;
  // The function is entered once per repetition, but a static initialiser runs only the first
  // time, so the file is written once for all of them. It uses folder, which must therefore be
  // declared above it.
  static const bool written = (writeFullFile(folder.file()), true);
  benchmark::DoNotOptimize(written);
  platform::JsonFileDefaults defaults(folder.file());
  platform::FakeLoginItemService loginItems;
  Preferences preferences(defaults, loginItems, nullptr);
  bool alternate = false;
  for (auto _ : state) preferences.setLanguageSettings(everyLanguage(alternate = !alternate));
}
// The statistic receives one time per repetition. With 200 of them the index is 0.95 * 199 =
// 189.05, cut to 189, which is the 190th smallest.
BENCHMARK(BM_StoredLanguageSettingsAssignment)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(200)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p95", [](const std::vector<double>& v) { return percentile(v, 0.95); });

}  // namespace
