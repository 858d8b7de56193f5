/*
 * Takes an flock without waiting and ties it to a move-only object that owns the open descriptor.
 * An fd_ of -1 marks an object that was moved from and holds nothing.
 */
#include "platform/hub/linux/BlobLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/hub/HubError.h"

namespace quellmar::platform {

std::optional<BlobLock> BlobLock::tryLock(const std::filesystem::path& lockFile) {
  std::error_code error;
  std::filesystem::create_directories(lockFile.parent_path(), error);
  if (error) throw HubError(HubErrorKind::fileSystem, lockFile.parent_path().string() + ": " + error.message());
  const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) throw HubError(HubErrorKind::fileSystem, lockFile.string() + ": " + std::strerror(errno));
  int result;
  do {
    // With LOCK_NB a held lock fails at once with EWOULDBLOCK. The lock belongs to this open() of
    // the file, so a second tryLock() in the same process is turned away too.
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return BlobLock(fd);
  // Saved first, because close() may change errno.
  const int failure = errno;
  ::close(fd);
  if (failure == EWOULDBLOCK) return std::nullopt;
  throw HubError(HubErrorKind::fileSystem, lockFile.string() + ": " + std::strerror(failure));
}

BlobLock::BlobLock(BlobLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

BlobLock& BlobLock::operator=(BlobLock&& other) noexcept {
  if (this != &other) {
    // The lock held so far is released before the other one is taken over.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

// Closing the file releases the lock.
BlobLock::~BlobLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace quellmar::platform
