#pragma once

#include <expected>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace quellmar::platform {

// The whole content of the file at `path`; a missing file fails with
// std::errc::no_such_file_or_directory, one of more than `maximum_bytes`
// with std::errc::file_too_large (having read no more than one byte beyond).
std::expected<std::string, std::error_code> readFileContents(
    const std::filesystem::path& path, std::size_t maximum_bytes = std::numeric_limits<std::size_t>::max());

// Replaces the file at `path` with `contents` so that a reader, or a crash,
// sees the old file or the new one, never a part: a temporary file in the
// same folder, flushed to disk and renamed over `path`. Creates missing
// folders. The file is readable by its owner only.
std::expected<void, std::error_code> writeFileAtomically(const std::filesystem::path& path, std::string_view contents);

}  // namespace quellmar::platform
