#pragma once

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/llm/ProgressReport.h"

namespace quellmar::platform {

// Fetches a model repository into a local folder for the model loader.
class Downloader {
 public:
  virtual ~Downloader() = default;

  // Blocks until the files matching `patterns` of `repositoryId` at
  // `revision` are on disk and returns their folder. `useLatest` is the
  // loader's option, handed on unchanged. Throws the download's error, or
  // Cancelled once `stop` is requested.
  virtual std::filesystem::path download(const std::string& repositoryId,
                                         const std::optional<std::string>& revision,
                                         const std::vector<std::string>& patterns, bool useLatest,
                                         const ProgressHandler& progress, std::stop_token stop) = 0;
};

}  // namespace quellmar::platform
