#pragma once

#include <filesystem>
#include <optional>

namespace quellmar::platform {

// An exclusive lock on one blob of the hub cache, held by every downloader
// that writes the blob, in this process or another: an flock on the blob's
// lock file in the cache's ".locks" folder, where the hub's own tools lock it.
class BlobLock {
 public:
  // The lock, or none while another downloader holds it. Throws
  // HubError(fileSystem) when the lock file cannot be made.
  static std::optional<BlobLock> tryLock(const std::filesystem::path& lockFile);

  BlobLock(BlobLock&& other) noexcept;
  BlobLock& operator=(BlobLock&& other) noexcept;
  BlobLock(const BlobLock&) = delete;
  BlobLock& operator=(const BlobLock&) = delete;
  ~BlobLock();

 private:
  explicit BlobLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace quellmar::platform
