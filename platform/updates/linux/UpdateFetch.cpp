/*
 * Fetches an update address with libcurl, either into a string or into a file. Both entry points
 * give a Transfer their own sink and call run(), which blocks until the transfer ends. Meanwhile
 * libcurl calls back into the same object: onBody counts the bytes and forwards them, onProgress
 * watches for a stop request. A callback can only abort the transfer, so onBody leaves its reason
 * in a flag that run() turns into a FetchFailure afterwards.
 */
#include "platform/updates/linux/UpdateFetch.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>

#include "platform/concurrency/Cancelled.h"
#include "platform/hub/linux/CurlHandles.h"
#include "platform/updates/UpdateAddress.h"

namespace quellmar::platform {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// One transfer: the body goes to `sink`; more than the limit stops it.
class Transfer {
 public:
  Transfer(const UpdateFetchLimits& limits, std::stop_token stop, std::function<bool(const char*, std::size_t)> sink)
      : limits_(limits), stop_(std::move(stop)), sink_(std::move(sink)) {}

  std::expected<void, FetchFailure> run(const std::string& url) {
    if (!isAllowedUpdateAddress(url)) return std::unexpected(FetchFailure::unreachable);
    const std::string scheme(updateAddressScheme(url));
    EasyHandle easy = makeEasyHandle();
    CURL* handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, scheme.c_str());
    // Limiting redirects to the scheme of the first address means an https address cannot be
    // redirected to http.
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, scheme.c_str());
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, limits_.maximumRedirects);
    // Makes a status of 400 or above fail the transfer; otherwise the server's error page would
    // reach the sink as if it were the update.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.totalTimeout.count()));
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.stallTimeout.count()));
    // A server that sends less than a byte a second for the stall time has stalled.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // libcurl counts whole seconds here and takes 0 as "no check", so a stall time of 500 ms is
    // raised to 1 second instead of switching the check off.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME,
                     std::max(1L, static_cast<long>(limits_.stallTimeout.count() / 1000)));
    // This stops early only when the size is known beforehand; onBody enforces the limit on the
    // bytes that really arrive.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maximumBytes));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    // Progress callbacks are off by default, and without them a stop request would go unnoticed.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
    const CURLcode result = curl_easy_perform(handle);
    // The order matters: an abort from a callback also makes `result` an error, so the specific
    // causes are checked before the general unreachable. A stop request wins even if the transfer
    // has just completed.
    if (stop_.stop_requested()) throw Cancelled();
    if (tooLong_ || result == CURLE_FILESIZE_EXCEEDED) return std::unexpected(FetchFailure::tooLong);
    if (result == CURLE_PARTIAL_FILE) return std::unexpected(FetchFailure::truncated);
    if (sinkFailed_) return std::unexpected(FetchFailure::notWritten);
    if (result != CURLE_OK) return std::unexpected(FetchFailure::unreachable);
    return {};
  }

 private:
  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<Transfer*>(self);
    const std::size_t bytes = size * count;
    transfer.received_ += bytes;
    // With a limit of 100, byte 100 still passes and byte 101 stops the transfer. The block that
    // crosses the limit is not forwarded at all. Returning fewer bytes than were offered makes
    // libcurl abort.
    if (transfer.received_ > transfer.limits_.maximumBytes) {
      transfer.tooLong_ = true;
      return 0;
    }
    if (!transfer.sink_(data, bytes)) {
      transfer.sinkFailed_ = true;
      return 0;
    }
    return bytes;
  }

  static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(self)->stop_.stop_requested() ? 1 : 0;
  }

  UpdateFetchLimits limits_;
  std::stop_token stop_;
  std::function<bool(const char*, std::size_t)> sink_;
  // The count and the flags are not reset by run(), so a Transfer serves one run.
  std::uint64_t received_ = 0;
  bool tooLong_ = false;
  bool sinkFailed_ = false;
};

}  // namespace

std::expected<std::string, FetchFailure> fetchUpdateBytes(const std::string& url, const UpdateFetchLimits& limits,
                                                          std::stop_token stop) {
  std::string body;
  Transfer transfer(limits, std::move(stop), [&body](const char* data, std::size_t size) {
    body.append(data, size);
    return true;
  });
  auto result = transfer.run(url);
  if (!result) return std::unexpected(result.error());
  return body;
}

std::expected<void, FetchFailure> downloadUpdateFile(const std::string& url, const std::filesystem::path& file,
                                                     const UpdateFetchLimits& limits,
                                                     const std::function<void(std::uint64_t)>& progress,
                                                     std::stop_token stop) {
  // Opening empties an existing file before the transfer starts, and a failed transfer leaves
  // behind what was written so far.
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wbe"));
  if (!out) return std::unexpected(FetchFailure::notWritten);
  std::uint64_t received = 0;
  Transfer transfer(limits, std::move(stop), [&](const char* data, std::size_t size) {
    if (std::fwrite(data, 1, size, out.get()) != size) return false;
    received += size;
    if (progress) progress(received);
    return true;
  });
  auto result = transfer.run(url);
  // Buffered bytes may only reach the disk at fclose, so its result decides success too. The file
  // is closed in either case, but an earlier transfer failure is the one reported.
  if (std::fclose(out.release()) != 0 && result) return std::unexpected(FetchFailure::notWritten);
  return result;
}

}  // namespace quellmar::platform
