#include "platform/updates/linux/UpdateArchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace quellmar::platform {
namespace {

struct ReaderDeleter {
  void operator()(archive* reader) const { archive_read_free(reader); }
};
struct WriterDeleter {
  void operator()(archive* writer) const { archive_write_free(writer); }
};

using Failure = std::unexpected<UpdateError>;

// `path` relative to the staging folder with "." parts dropped; none when it
// is absolute, empty or has a ".." part.
std::optional<std::filesystem::path> insidePath(const char* raw) {
  if (!raw || !*raw) return std::nullopt;
  const std::filesystem::path path(raw);
  if (path.is_absolute()) return std::nullopt;
  std::filesystem::path inside;
  for (const auto& part : path) {
    if (part == "..") return std::nullopt;
    if (part.empty() || part == ".") continue;
    inside /= part;
  }
  if (inside.empty()) return std::nullopt;
  return inside;
}

// Whether a symbolic link at `link` (inside the folder) pointing to `target`
// resolves, read as written, to a place inside the folder.
bool linkStaysInside(const std::filesystem::path& link, const char* target) {
  if (!target || !*target) return false;
  const std::filesystem::path path(target);
  if (path.is_absolute()) return false;
  int depth = 0;
  for (const auto& part : link.parent_path()) {
    if (!part.empty() && part != ".") ++depth;
  }
  for (const auto& part : path) {
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
  }
  return true;
}

// Whether `path`, its links followed as far as they lead, lies in `folder`
// (itself without links).
bool resolvesInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error) return false;
  return std::ranges::mismatch(folder, resolved).in1 == folder.end();
}

// Links that each stay inside as written may still lead out together ("s"
// to "." and "l" to "s/.."), so every link is followed once all are in.
bool everyLinkResolvesInside(const std::filesystem::path& folder) {
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator walk(folder, error), end; !error && walk != end;
       walk.increment(error)) {
    if (walk->is_symlink(error) && !resolvesInside(walk->path(), folder)) return false;
    if (error) return false;
  }
  return !error;
}

std::expected<void, UpdateError> copyData(archive* reader, archive* writer) {
  const void* block = nullptr;
  std::size_t size = 0;
  la_int64_t offset = 0;
  for (;;) {
    const int status = archive_read_data_block(reader, &block, &size, &offset);
    if (status == ARCHIVE_EOF) return {};
    if (status < ARCHIVE_WARN) return Failure(UpdateError::installFailed);
    if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_WARN) return Failure(UpdateError::installFailed);
  }
}

}  // namespace

std::expected<void, UpdateError> unpackUpdateArchive(const std::filesystem::path& archivePath,
                                                     const std::filesystem::path& stagingFolder) {
  std::error_code error;
  const std::filesystem::path staging = std::filesystem::canonical(stagingFolder, error);
  if (error) return Failure(UpdateError::installFailed);
  std::unique_ptr<archive, ReaderDeleter> reader(archive_read_new());
  std::unique_ptr<archive, WriterDeleter> writer(archive_write_disk_new());
  if (!reader || !writer) return Failure(UpdateError::installFailed);
  archive_read_support_filter_all(reader.get());
  archive_read_support_format_tar(reader.get());
  // Permissions without set-id bits; never through a link, never "..". The
  // paths written are absolute (the staging folder's, which has no link on
  // the way), so libarchive's own refusal of absolute paths cannot be used.
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                   ARCHIVE_EXTRACT_NO_OVERWRITE);
  if (archive_read_open_filename(reader.get(), archivePath.c_str(), 64 * 1024) != ARCHIVE_OK)
    return Failure(UpdateError::installFailed);
  for (;;) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN) return Failure(UpdateError::installFailed);
    const auto inside = insidePath(archive_entry_pathname(entry));
    if (!inside) return Failure(UpdateError::notVerified);
    if (const char* hardlink = archive_entry_hardlink(entry)) {
      const auto target = insidePath(hardlink);
      if (!target) return Failure(UpdateError::notVerified);
      // Its target must be in the folder now, whatever links lead to it.
      if (!resolvesInside(staging / *target, staging)) return Failure(UpdateError::notVerified);
      archive_entry_set_hardlink(entry, (staging / *target).c_str());
    } else {
      const auto type = archive_entry_filetype(entry);
      if (type == AE_IFLNK) {
        if (!linkStaysInside(*inside, archive_entry_symlink(entry))) return Failure(UpdateError::notVerified);
      } else if (type != AE_IFREG && type != AE_IFDIR) {
        return Failure(UpdateError::notVerified);
      }
    }
    archive_entry_set_pathname(entry, (staging / *inside).c_str());
    if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN) return Failure(UpdateError::installFailed);
    if (archive_entry_size(entry) > 0) {
      auto copied = copyData(reader.get(), writer.get());
      if (!copied) return copied;
    }
    if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN) return Failure(UpdateError::installFailed);
  }
  if (archive_write_close(writer.get()) != ARCHIVE_OK) return Failure(UpdateError::installFailed);
  if (!everyLinkResolvesInside(staging)) return Failure(UpdateError::notVerified);
  return {};
}

}  // namespace quellmar::platform
