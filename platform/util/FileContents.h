#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace quellmar::platform {

// The whole content of the file at `path`; a missing file fails with
// std::errc::no_such_file_or_directory.
std::expected<std::string, std::error_code> readFileContents(const std::filesystem::path& path);

// Replaces the file at `path` with `contents` so that a reader, or a crash,
// sees the old file or the new one, never a part: a temporary file in the
// same folder, flushed to disk and renamed over `path`. Creates missing
// folders. The file is readable by its owner only.
std::expected<void, std::error_code> writeFileAtomically(const std::filesystem::path& path, std::string_view contents);

}  // namespace quellmar::platform
