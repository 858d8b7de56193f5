/*
 * Streams a response body into the blob's incomplete file and hands the finished file to the
 * cache. The constructor asks for the rest of a kept part; the first body bytes, or complete() for
 * an empty body, call start(), which picks between appending and rewriting by the status.
 * receive() then writes, hashes and counts each chunk, and complete() checks the totals. written_
 * is the length of the file so far, including any kept part, so it can be compared with the
 * announced size directly.
 */
#include "platform/hub/linux/BlobDownload.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

namespace quellmar::platform {
namespace {

constexpr long receiveBuffer_bytes = 512 * 1024;

HubError fileError(const std::filesystem::path& path, int error) {
  return HubError(HubErrorKind::fileSystem, fmt::format("{}: {}", path.string(), std::strerror(error)));
}

}  // namespace

BlobDownload::BlobDownload(const std::string& url, const std::optional<std::string>& token, const RepoCache& cache,
                           RemoteFile file, std::string fileName, DownloadProgress& progress)
    : HttpExchange(url, Method::get, token),
      cache_(cache),
      file_(std::move(file)),
      fileName_(std::move(fileName)),
      progress_(progress) {
  curl_easy_setopt(handle(), CURLOPT_BUFFERSIZE, receiveBuffer_bytes);
  std::error_code error;
  const auto kept = std::filesystem::file_size(cache_.incompleteBlob(file_.etag), error);
  // Only a part shorter than the file is continued. One that is already as long or longer leaves
  // resumeFrom_ at 0, so the file is fetched whole and start() truncates it.
  if (!error && kept > 0 && kept < file_.size) {
    resumeFrom_ = kept;
    progress_.addCompletedBytes(kept);
    // With 1000 bytes kept the range is "1000-", from byte 1000 to the end. curl copies the
    // string, so the temporary may go.
    curl_easy_setopt(handle(), CURLOPT_RANGE, fmt::format("{}-", kept).c_str());
  }
}

BlobDownload::~BlobDownload() {
  if (fd_ >= 0) ::close(fd_);
}

void BlobDownload::start() {
  const auto path = cache_.incompleteBlob(file_.etag);
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  if (resumeFrom_ > 0 && status() == 206) {
    const auto range = headers().find("content-range");
    // After asking for "1000-" the header must begin with "bytes 1000-". With another offset,
    // O_APPEND would put the bytes in the wrong place.
    if (range == headers().end() || !range->second.starts_with(fmt::format("bytes {}-", resumeFrom_)))
      throw HubError(HubErrorKind::incompleteBody, fileName_ + ": the partial answer does not continue the file");
    flags |= O_APPEND;
    written_ = resumeFrom_;
  } else {
    requireStatus(200, 200, fileName_);
    // The server sends the whole file again.
    flags |= O_TRUNC;
    // The constructor already counted the kept bytes as progress; they arrive again, so they are
    // taken back first.
    progress_.dropCompletedBytes(resumeFrom_);
    resumeFrom_ = 0;
  }
  fd_ = ::open(path.c_str(), flags, 0644);
  if (fd_ < 0) throw fileError(path, errno);
  // The digest has to cover the file from its first byte, so the kept part is fed in before new
  // bytes are.
  if (file_.isLargeFile && written_ > 0) hashExistingPart();
}

void BlobDownload::hashExistingPart() {
  const auto path = cache_.incompleteBlob(file_.etag);
  const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw fileError(path, errno);
  std::vector<char> buffer(1 << 20);
  std::uint64_t left = written_;
  while (left > 0) {
    const auto got = ::read(in, buffer.data(), std::min<std::uint64_t>(buffer.size(), left));
    if (got <= 0) {
      // A read of 0 means the file is shorter than written_; errno is not set then, so EIO stands
      // in.
      const int error = got < 0 ? errno : EIO;
      ::close(in);
      throw fileError(path, error);
    }
    hash_.update({buffer.data(), static_cast<std::size_t>(got)});
    left -= static_cast<std::uint64_t>(got);
  }
  ::close(in);
}

bool BlobDownload::receive(std::span<const char> bytes) {
  // start() may throw here; onBody() catches that and records it as the failure.
  if (fd_ < 0) start();
  // Tested before writing, so the file never grows beyond the announced size.
  if (written_ + bytes.size() > file_.size)
    return fail(HubError(HubErrorKind::incompleteBody,
                         fmt::format("{}: the server sent more than the announced {} bytes", fileName_, file_.size)));
  // write() may take fewer bytes than asked, so the loop goes on from what was taken.
  for (std::size_t done = 0; done < bytes.size();) {
    const auto put = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return fail(fileError(cache_.incompleteBlob(file_.etag), errno));
    }
    done += static_cast<std::size_t>(put);
  }
  if (file_.isLargeFile) hash_.update(bytes);
  written_ += bytes.size();
  progress_.addCompletedBytes(bytes.size());
  return true;
}

void BlobDownload::complete(CURLcode result) {
  throwIfFailed(result, fileName_);
  if (fd_ < 0) start();  // an empty body never reached receive()
  if (written_ != file_.size)
    throw HubError(HubErrorKind::incompleteBody,
                   fmt::format("{}: got {} of {} bytes", fileName_, written_, file_.size));
  // fd_ is cleared before closing, so the destructor does not close the same descriptor again if
  // this throws.
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) throw fileError(cache_.incompleteBlob(file_.etag), errno);
  // For a large file the etag is the expected SHA-256 in hex; other files are checked by size
  // alone.
  if (file_.isLargeFile && hash_.hexDigest() != file_.etag) {
    // Bytes that fail the check are worth nothing to a later attempt.
    std::error_code ignored;
    std::filesystem::remove(cache_.incompleteBlob(file_.etag), ignored);
    throw HubError(HubErrorKind::hashMismatch, fileName_ + ": the content does not match the hub's SHA-256");
  }
  cache_.completeBlob(file_.etag);
}

}  // namespace quellmar::platform
