#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>

namespace quellmar::platform {

struct UpdateFetchLimits {
  std::uint64_t maximumBytes = 0;
  std::chrono::milliseconds totalTimeout{0};  // zero: none
  std::chrono::milliseconds stallTimeout{std::chrono::seconds(30)};
  long maximumRedirects = 5;
};

enum class FetchFailure {
  unreachable,  // no connection, an HTTP error, a stall, a refused redirect
  tooLong,      // more bytes than allowed
  truncated,    // the transfer ended before the bytes it announced
  notWritten,   // the file could not be written
};

// Blocking GETs of an allowed update address (isAllowedUpdateAddress);
// redirects keep the scheme. A stop request ends them with Cancelled.
std::expected<std::string, FetchFailure> fetchUpdateBytes(const std::string& url, const UpdateFetchLimits& limits,
                                                          std::stop_token stop);
// Writes the body to `file` (replacing it), reporting the bytes received.
std::expected<void, FetchFailure> downloadUpdateFile(const std::string& url, const std::filesystem::path& file,
                                                     const UpdateFetchLimits& limits,
                                                     const std::function<void(std::uint64_t received)>& progress,
                                                     std::stop_token stop);

}  // namespace quellmar::platform
