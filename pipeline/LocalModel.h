#pragma once

#include <filesystem>
#include <string_view>

#include "platform/util/CaseNames.h"

namespace quellmar {

// The downloadable local models.
enum class LocalModel { qwen35_2b, gemma4_e2b };

template <>
struct CaseNameTable<LocalModel> {
  static constexpr CaseNames<LocalModel, 2> names{{{
      {LocalModel::qwen35_2b, "qwen35_2b"},
      {LocalModel::gemma4_e2b, "gemma4_e2b"},
  }}};
};

std::string_view displayName(LocalModel model);

// The size of its download as the settings show it: "1.6 GB", "3.3 GB".
std::string_view downloadSize(LocalModel model);

// The hub repository, also the runtime's preset identifier.
std::string_view repositoryID(LocalModel model);

// The model's folder in the shared hub cache.
std::filesystem::path cacheFolder(LocalModel model);

// Whether a complete copy of the model is on disk; reads the disk afresh.
bool isDownloaded(LocalModel model);

// Whether a model folder in the cache holds a complete copy.
bool isDownloadedIn(const std::filesystem::path& modelFolder);

// Whether one snapshot folder holds weights and a configuration.
bool hasWeights(const std::filesystem::path& snapshot);

}  // namespace quellmar
