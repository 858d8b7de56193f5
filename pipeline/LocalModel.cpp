/*
 * Maps each local model to its fixed facts and answers from the disk whether a complete copy is
 * there. cacheFolder turns the repository identifier into a folder under the hub cache, and
 * isDownloaded looks into its blobs for unfinished files and into its snapshots for a usable one.
 * Nothing is remembered between calls.
 */
#include "pipeline/LocalModel.h"

#include <string>
#include <system_error>

#include "platform/hub/HubCacheRoot.h"
#include "platform/hub/RepoId.h"

namespace quellmar {

namespace fs = std::filesystem;

namespace {

struct ModelFacts {
  std::string_view displayName;
  std::string_view repositoryID;
  std::string_view downloadSize;
};

const ModelFacts& factsOf(LocalModel model) {
  static constexpr ModelFacts qwen{"Qwen3.5 2B", "mlx-community/Qwen3.5-2B-4bit", "1.6 GB"};
  static constexpr ModelFacts gemma{"Gemma 4 E2B", "mlx-community/gemma-4-e2b-it-4bit", "3.3 GB"};
  // Whatever is not qwen35_2b gets Gemma's facts, so a third model needs a branch of its own.
  return model == LocalModel::qwen35_2b ? qwen : gemma;
}

}  // namespace

std::string_view displayName(LocalModel model) { return factsOf(model).displayName; }

std::string_view repositoryID(LocalModel model) { return factsOf(model).repositoryID; }

std::string_view downloadSize(LocalModel model) { return factsOf(model).downloadSize; }

fs::path cacheFolder(LocalModel model) {
  // The parse result is used unchecked: the identifiers in factsOf must keep the "namespace/name"
  // form.
  return platform::hubCacheRoot() / platform::RepoId::parse(repositoryID(model))->cacheFolderName();
}

namespace {

// The names in `folder`; empty when it cannot be listed.
template <typename Visit>
void forEachName(const fs::path& folder, Visit&& visit) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return;
  for (const fs::directory_entry& entry : it) {
    if (!visit(entry.path())) return;
  }
}

}  // namespace

bool hasWeights(const fs::path& snapshot) {
  bool hasSafetensors = false;
  bool hasConfig = false;
  forEachName(snapshot, [&](const fs::path& path) {
    const std::string name = path.filename().string();
    if (name == "config.json") hasConfig = true;
    if (name.ends_with(".safetensors")) hasSafetensors = true;
    return true;
  });
  return hasSafetensors && hasConfig;
}

bool isDownloadedIn(const fs::path& modelFolder) {
  std::error_code error;
  fs::directory_iterator snapshots(modelFolder / "snapshots", error);
  if (error) return false;
  bool incomplete = false;
  forEachName(modelFolder / "blobs", [&](const fs::path& path) {
    // The walk ends at the first unfinished file, so a later name cannot reset the flag.
    incomplete = path.filename().string().ends_with(".incomplete");
    return !incomplete;
  });
  if (incomplete) return false;
  for (const fs::directory_entry& entry : snapshots) {
    // One complete snapshot is enough, whatever the others hold.
    if (hasWeights(entry.path())) return true;
  }
  return false;
}

bool isDownloaded(LocalModel model) { return isDownloadedIn(cacheFolder(model)); }

}  // namespace quellmar
