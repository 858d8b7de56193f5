// Naming applications from desktop entries in a data folder of 2,000 of
// them: the target is every lookup of the well-known table, or a scan of the
// 2,000 entries, in at most 20 ms.
#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include <fstream>

#include "history/InstalledApp.h"
#include "platform/workspace/linux/DesktopEntryDirectory.h"
#include "tests/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using quellmar::InstalledApp;
using quellmar::knownApps;
using quellmar::TemporaryFolder;
using quellmar::platform::DesktopEntryDirectory;

constexpr int entryCount = 2'000;

// 2,000 entries as a desktop has them: most in the folder itself, a tenth
// in vendor subfolders, each with its localised names and an action.
class EntryFolder {
 public:
  EntryFolder() {
    for (int i = 0; i < entryCount; ++i) {
      const bool nested = i % 10 == 0;
      const auto folder = folder_.path() / "applications" / (nested ? fmt::format("vendor{}", i % 7) : "");
      fs::create_directories(folder);
      const std::string id = fmt::format("org.example.App{:04}", i);
      std::ofstream(folder / (id + ".desktop"))
          << fmt::format("[Desktop Entry]\nType=Application\nName=Application {0}\nName[de]=Anwendung {0}\n"
                         "Name[fr]=Application {0}\nComment=Does things\nIcon={1}\nExec=app{0} %F\n"
                         "Categories=Utility;\n\n[Desktop Action new]\nName=New Window\nExec=app{0} --new\n",
                         i, id);
      ids_.push_back(nested ? fmt::format("vendor{}-{}", i % 7, id) : id);
    }
  }
  const fs::path& path() const { return folder_.path(); }
  const std::vector<std::string>& ids() const { return ids_; }

 private:
  TemporaryFolder folder_;
  std::vector<std::string> ids_;
};

const EntryFolder& entries() {
  static const EntryFolder folder;
  return folder;
}

// What the history window asks for the well-known applications: none of
// them is installed here, and ids with a "-" walk the whole folder.
void KnownAppsLookup(benchmark::State& state) {
  const DesktopEntryDirectory directory({entries().path()});
  for (auto _ : state)
    for (const auto& [id, name] : knownApps()) benchmark::DoNotOptimize(InstalledApp(id, directory));
  state.SetLabel(fmt::format("{} identifiers", knownApps().size()));
}

// Every one of the 2,000 entries looked up and read once.
void ScanOfAllEntries(benchmark::State& state) {
  const DesktopEntryDirectory directory({entries().path()});
  for (auto _ : state)
    for (const auto& id : entries().ids()) benchmark::DoNotOptimize(directory.application(id));
  state.SetLabel(fmt::format("{} entries", entries().ids().size()));
}

}  // namespace

BENCHMARK(KnownAppsLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanOfAllEntries)->Unit(benchmark::kMillisecond);
