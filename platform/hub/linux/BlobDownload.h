#pragma once

#include <cstdint>
#include <string>

#include "platform/hub/DownloadProgress.h"
#include "platform/hub/RemoteFile.h"
#include "platform/hub/RepoCache.h"
#include "platform/hub/linux/HttpExchange.h"
#include "platform/hub/linux/Sha256.h"

namespace quellmar::platform {

// Downloads one blob into blobs/<etag>.incomplete, going on from where an
// earlier attempt stopped, checks its size (and SHA-256 for large files)
// and moves it to blobs/<etag>.
class BlobDownload final : public HttpExchange {
 public:
  BlobDownload(const std::string& url, const std::optional<std::string>& token, const RepoCache& cache,
               RemoteFile file, std::string fileName, DownloadProgress& progress);
  ~BlobDownload() override;

  void complete(CURLcode result) override;

 private:
  bool receive(std::span<const char> bytes) override;
  // Opens the file once the answer shows whether the server resumed.
  void start();
  void hashExistingPart();

  const RepoCache& cache_;
  RemoteFile file_;
  std::string fileName_;
  DownloadProgress& progress_;
  std::uint64_t resumeFrom_ = 0;
  std::uint64_t written_ = 0;
  int fd_ = -1;
  Sha256 hash_;
};

}  // namespace quellmar::platform
