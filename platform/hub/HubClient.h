#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/hub/DownloadProgress.h"
#include "platform/hub/RepoId.h"

namespace quellmar::platform {

struct HubSettings {
  std::string endpoint;              // e.g. "https://huggingface.co", no trailing "/"
  std::optional<std::string> token;  // sent as a bearer token to the endpoint's host only
  std::filesystem::path cacheRoot;

  // $HF_ENDPOINT (default the public hub), $HF_TOKEN when set, and
  // hubCacheRoot().
  static HubSettings fromEnvironment();
};

struct SnapshotRequest {
  RepoId repo;
  std::string revision = "main";
  std::vector<std::string> patterns;  // glob patterns; none means every file
  std::size_t maxFilesAtOnce = 8;
};

// Called with the download's live progress object once the sizes are
// known, and again when the snapshot is complete; the object keeps
// counting in between. Called on the downloading thread.
using SnapshotProgressHandler = std::function<void(std::shared_ptr<const DownloadProgress>)>;

// A model-hub client that downloads into the shared hub cache.
class HubClient {
 public:
  virtual ~HubClient() = default;

  // Fetches the files of a model repository's revision that match the
  // patterns, reusing what the cache already holds and resuming unfinished
  // blobs, and returns the snapshot folder. Blocks: run it off the UI
  // thread. Throws HubError, or Cancelled soon after `stop` is requested;
  // either way no unfinished file is left looking complete.
  virtual std::filesystem::path downloadSnapshot(const SnapshotRequest& request,
                                                 const SnapshotProgressHandler& onProgress,
                                                 std::stop_token stop) = 0;
};

}  // namespace quellmar::platform
