#include <fmt/core.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/hub/FilePatterns.h"
#include "platform/hub/HubClient.h"
#include "platform/hub/HubUrls.h"
#include "platform/hub/RemoteFile.h"
#include "platform/hub/RepoCache.h"
#include "platform/hub/RevisionListing.h"
#include "platform/hub/SafeRelativePath.h"
#include "platform/hub/linux/BlobDownload.h"
#include "platform/hub/linux/TransferQueue.h"

namespace quellmar::platform {
namespace {

constexpr std::size_t maxListing_bytes = 32 * 1024 * 1024;

class ListingRequest final : public HttpExchange {
 public:
  ListingRequest(const std::string& url, const std::optional<std::string>& token)
      : HttpExchange(url, Method::get, token) {}

  void complete(CURLcode result) override {
    throwIfFailed(result, "the file listing");
    requireStatus(200, 200, "the file listing");
    listing = RevisionListing::parse(body_);
  }

  RevisionListing listing;

 private:
  bool receive(std::span<const char> bytes) override {
    if (body_.size() + bytes.size() > maxListing_bytes)
      return fail(HubError(HubErrorKind::invalidListing, "the file listing is too large"));
    body_.append(bytes.data(), bytes.size());
    return true;
  }

  std::string body_;
};

// HEAD on a file's resolve address. Large files answer with a redirect
// to their storage; the headers of that answer describe the file.
class MetadataRequest final : public HttpExchange {
 public:
  MetadataRequest(const std::string& url, const std::optional<std::string>& token, std::string fileName)
      : HttpExchange(url, Method::head, token), fileName(std::move(fileName)) {}

  void complete(CURLcode result) override {
    throwIfFailed(result, fileName);
    requireStatus(200, 399, fileName);
    remote = RemoteFile::fromHeaders(headers(), fileName);
  }

  const std::string fileName;
  RemoteFile remote;

 private:
  bool receive(std::span<const char>) override { return true; }
};

template <typename Exchange>
std::vector<HttpExchange*> pointers(std::vector<std::unique_ptr<Exchange>>& exchanges) {
  std::vector<HttpExchange*> out;
  for (auto& exchange : exchanges) out.push_back(exchange.get());
  return out;
}

class CurlHubClient final : public HubClient {
 public:
  explicit CurlHubClient(HubSettings settings) : settings_(std::move(settings)) {}

  std::filesystem::path downloadSnapshot(const SnapshotRequest& request, const SnapshotProgressHandler& onProgress,
                                         std::stop_token stop) override {
    if (!isSafeRelativePath(request.revision))
      throw HubError(HubErrorKind::unsafeName, fmt::format("refused the revision \"{}\"", request.revision));
    const auto listing = fetchListing(request, stop);

    std::vector<std::unique_ptr<MetadataRequest>> metadata;
    for (const auto& file : listing.files)
      if (matchesAnyPattern(file, request.patterns))
        metadata.push_back(std::make_unique<MetadataRequest>(
            resolveUrl(settings_.endpoint, request.repo, listing.commit, file), settings_.token, file));
    runTransfers(pointers(metadata), request.maxFilesAtOnce, stop);

    const RepoCache cache(settings_.cacheRoot, request.repo);
    auto progress = std::make_shared<DownloadProgress>();
    std::vector<std::unique_ptr<BlobDownload>> downloads;
    std::map<std::string, const MetadataRequest*> blobs;  // identical files share one blob
    std::uint64_t totalBytes = 0;
    for (const auto& file : metadata) {
      if (!blobs.emplace(file->remote.etag, file.get()).second) continue;
      totalBytes += file->remote.size;
      std::error_code missing;
      if (std::filesystem::exists(cache.blob(file->remote.etag), missing)) {
        progress->addCompletedBytes(file->remote.size);
        continue;
      }
      downloads.push_back(std::make_unique<BlobDownload>(
          resolveUrl(settings_.endpoint, request.repo, listing.commit, file->fileName), settings_.token, cache,
          file->remote, file->fileName, *progress));
    }
    if (!downloads.empty()) cache.prepareBlobs();
    progress->setTotalBytes(totalBytes);
    if (onProgress) onProgress(progress);

    runTransfers(pointers(downloads), request.maxFilesAtOnce, stop);

    // Linked only once every blob is in place, so a failed download never
    // leaves a snapshot that looks complete.
    cache.prepareSnapshot(listing.commit);
    for (const auto& file : metadata) cache.linkSnapshotFile(listing.commit, file->fileName, file->remote.etag);
    if (request.revision != listing.commit) cache.writeRef(request.revision, listing.commit);
    progress->finish();
    if (onProgress) onProgress(progress);
    return cache.snapshotFolder(listing.commit);
  }

 private:
  RevisionListing fetchListing(const SnapshotRequest& request, const std::stop_token& stop) const {
    ListingRequest listing(revisionListingUrl(settings_.endpoint, request.repo, request.revision), settings_.token);
    HttpExchange* const exchanges[] = {&listing};
    runTransfers(exchanges, 1, stop);
    return std::move(listing.listing);
  }

  HubSettings settings_;
};

}  // namespace

std::unique_ptr<HubClient> makeHubClient(HubSettings settings) {
  return std::make_unique<CurlHubClient>(std::move(settings));
}

}  // namespace quellmar::platform
