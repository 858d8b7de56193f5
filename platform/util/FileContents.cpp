/*
 * Reads whole regular files up to a size bound and replaces files in one step. Both directions
 * hold their file in a Descriptor, so each early return closes it, and report failures as error
 * codes. A write goes to a temporary file beside the target, which takes the target's name only
 * after its content has been flushed and closed; until then the old file stays untouched.
 */
#include "platform/util/FileContents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace quellmar::platform {

namespace {

// Call this straight after the failed call, before another one can overwrite errno.
std::error_code lastError() { return {errno, std::generic_category()}; }

class FileContentsCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "file contents"; }
  std::string message(int) const override { return "not a regular file"; }
};

// A file descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now, reporting what close reports (a late write error, say).
  std::error_code close() {
    // The member is cleared first so that the destructor does not close the same number again,
    // which could by then belong to another open file.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? std::error_code{} : lastError();
  }

 private:
  int fd_;
};

std::error_code writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return lastError();
    }
    // write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

std::error_code writeReplacement(const std::filesystem::path& path, Descriptor& file, const std::string& temporary,
                                 std::string_view contents) {
  if (auto error = writeAll(file.get(), contents)) return error;
  // Flushing before the rename keeps a crash from leaving the new name on content that never
  // reached the disk.
  if (::fsync(file.get()) != 0) return lastError();
  if (auto error = file.close()) return error;
  if (::rename(temporary.c_str(), path.c_str()) != 0) return lastError();
  // The rename itself lives in the folder: flush it too.
  Descriptor folder(::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The new content is already in place, so a failure here is not reported.
  if (folder.valid()) ::fsync(folder.get());
  return {};
}

}  // namespace

std::error_code notARegularFile() {
  // An error_code keeps a pointer to its category and compares by its address, hence one static
  // object. The value 1 matters as well: 0 would read as no error.
  static const FileContentsCategory category;
  return {1, category};
}

std::expected<std::string, std::error_code> readFileContents(const std::filesystem::path& path,
                                                             std::size_t maximum_bytes) {
  // Without O_NONBLOCK the open of a FIFO waits for a writer.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!file.valid()) return std::unexpected(lastError());
  struct stat status {};
  // Checks the opened descriptor, not the path, so the file tested is the one that is read even if
  // the path changes meanwhile.
  if (::fstat(file.get(), &status) != 0) return std::unexpected(lastError());
  if (!S_ISREG(status.st_mode)) return std::unexpected(notARegularFile());
  std::string contents;
  char buffer[16384];
  for (;;) {
    // One byte past the bound tells a file of exactly the bound from a longer one.
    const std::size_t room = maximum_bytes - contents.size();
    // With a bound of 10 the first read asks for 11 bytes: a file of 10 then ends normally, one of
    // 11 is refused. The 1 is added only to a small `room`, so the default bound cannot overflow.
    const std::size_t wanted = room < sizeof buffer ? room + 1 : sizeof buffer;
    const ssize_t got = ::read(file.get(), buffer, wanted);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(lastError());
    }
    if (got == 0) return contents;
    contents.append(buffer, static_cast<std::size_t>(got));
    if (contents.size() > maximum_bytes) return std::unexpected(std::make_error_code(std::errc::file_too_large));
  }
}

std::expected<void, std::error_code> writeFileAtomically(const std::filesystem::path& path,
                                                         std::string_view contents) {
  // A bare "a.txt" becomes "./a.txt", because the steps below need a parent folder that is not
  // empty.
  const std::filesystem::path target = path.has_parent_path() ? path : std::filesystem::path(".") / path;
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  if (error) return std::unexpected(error);
  // The same folder means the same file system, which rename requires. mkostemp replaces the X's
  // in this string, so it then holds the real name.
  std::string temporary = target.string() + ".XXXXXX";
  Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));  // mode 0600
  if (!file.valid()) return std::unexpected(lastError());
  if (auto failure = writeReplacement(target, file, temporary, contents)) {
    ::unlink(temporary.c_str());
    return std::unexpected(failure);
  }
  return {};
}

}  // namespace quellmar::platform
