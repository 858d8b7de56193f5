/*
 * Answers each download with the folder given at construction, whatever is asked for, and never
 * calls the progress handler. The folder must already hold what the caller reads. A stop requested
 * beforehand throws Cancelled instead.
 */
#pragma once

#include <filesystem>
#include <utility>

#include "platform/concurrency/Cancelled.h"
#include "platform/llm/Downloader.h"

namespace quellmar::platform {

// A downloader whose repositories are all one folder already on disk.
struct FolderDownloader : Downloader {
  explicit FolderDownloader(std::filesystem::path folder) : folder(std::move(folder)) {}

  std::filesystem::path download(const std::string&, const std::optional<std::string>&,
                                 const std::vector<std::string>&, bool, const ProgressHandler&,
                                 std::stop_token stop) override {
    if (stop.stop_requested()) throw Cancelled();
    return folder;
  }

  std::filesystem::path folder;
};

}  // namespace quellmar::platform
