#pragma once

#include <expected>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace quellmar::platform {

// The whole content of the regular file at `path` (or of the regular file a
// link there leads to), opened without blocking, so that a FIFO or a device
// in its place never holds the caller up. A missing file fails with
// std::errc::no_such_file_or_directory, anything but a regular file with
// notARegularFile(), and one of more than `maximum_bytes` with
// std::errc::file_too_large (having read no more than one byte beyond).
std::expected<std::string, std::error_code> readFileContents(
    const std::filesystem::path& path, std::size_t maximum_bytes = std::numeric_limits<std::size_t>::max());

// The error of a read refused because the path holds a folder, a FIFO, a
// device or a socket.
std::error_code notARegularFile();

// Replaces the file at `path` with `contents` so that a reader, or a crash,
// sees the old file or the new one, never a part: a temporary file in the
// same folder, flushed to disk and renamed over `path`. Creates missing
// folders. The file is readable by its owner only.
std::expected<void, std::error_code> writeFileAtomically(const std::filesystem::path& path, std::string_view contents);

}  // namespace quellmar::platform
