#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/hub/HubClient.h"
#include "platform/llm/Downloader.h"

namespace quellmar {

// The runtime's downloader over the model-hub client: a model repository's
// snapshot, fetched at most 8 files at once. Holds nothing but the client.
struct HubBridge final : platform::Downloader {
  explicit HubBridge(std::shared_ptr<platform::HubClient> upstream) : upstream(std::move(upstream)) {}

  // Throws ModelRuntimeError (invalidRepositoryIdentifier) for an identifier
  // that is not "namespace/name", before anything is fetched; the client's
  // errors pass unchanged. `useLatest` is not used.
  std::filesystem::path download(const std::string& repositoryId, const std::optional<std::string>& revision,
                                 const std::vector<std::string>& patterns, bool useLatest,
                                 const platform::ProgressHandler& progress, std::stop_token stop) override;

  std::shared_ptr<platform::HubClient> upstream;
};

}  // namespace quellmar
