/*
 * Brings a snapshot of a repository into the cache in stages: the file listing, a HEAD request per
 * matching file, the blobs not yet cached, then the links and the ref. Each stage runs its
 * exchanges through runTransfers() on the calling thread and feeds the next: the listing gives the
 * commit used in later addresses, the metadata gives the etags and sizes of the blobs. An error or
 * a stop request during the transfers leaves as an exception, before anything is linked.
 */
#include <fmt/core.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/hub/FilePatterns.h"
#include "platform/hub/linux/CurlHubClient.h"
#include "platform/hub/HubUrls.h"
#include "platform/hub/RemoteFile.h"
#include "platform/hub/RepoCache.h"
#include "platform/hub/RevisionListing.h"
#include "platform/hub/SafeRelativePath.h"
#include "platform/concurrency/Cancelled.h"
#include "platform/hub/linux/BlobDownload.h"
#include "platform/hub/linux/BlobLock.h"
#include "platform/hub/linux/TransferQueue.h"

namespace quellmar::platform {
namespace {

constexpr std::size_t maxListing_bytes = 32 * 1024 * 1024;
// How often a download looks again at a blob another downloader writes.
constexpr auto lockRetryInterval = std::chrono::milliseconds(100);

// Gathers the body in memory and parses it only in complete(), once the status is known to be 200;
// the body of an error answer is never parsed.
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
    // Tested before appending, so body_ stays within the limit whatever the server sends.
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
    // A redirect counts as success here, because HttpExchange does not follow redirects for HEAD.
    requireStatus(200, 399, fileName);
    remote = RemoteFile::fromHeaders(headers(), fileName);
  }

  const std::string fileName;
  RemoteFile remote;

 private:
  bool receive(std::span<const char>) override { return true; }
};

// The result only borrows the exchanges, so the owning vector must outlive the run. In the calls
// below the returned vector is a temporary that lives until runTransfers() returns.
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
    // The revision goes into the listing address and later to writeRef() as a name, so it is
    // checked before the first request.
    if (!isSafeRelativePath(request.revision))
      throw HubError(HubErrorKind::unsafeName, fmt::format("refused the revision \"{}\"", request.revision));
    const auto listing = fetchListing(request, stop);

    std::vector<std::unique_ptr<MetadataRequest>> metadata;
    for (const auto& file : listing.files)
      if (matchesAnyPattern(file, request.patterns))
        metadata.push_back(std::make_unique<MetadataRequest>(
            resolveUrl(settings_.endpoint, request.repo, listing.commit, file), settings_.token, file));
    // When this returns, complete() has filled `remote` in every request; a single failure throws
    // instead.
    runTransfers(pointers(metadata), request.maxFilesAtOnce, stop);

    const RepoCache cache(settings_.cacheRoot, request.repo);
    auto progress = std::make_shared<DownloadProgress>();
    std::vector<const MetadataRequest*> missing;
    std::set<std::string> etags;  // identical files share one blob
    std::uint64_t totalBytes = 0;
    for (const auto& file : metadata) {
      // Two files with the same etag and 5 MB each add 5 MB to the total and at most one download.
      // Both stay in `metadata` and get their own link below.
      if (!etags.insert(file->remote.etag).second) continue;
      totalBytes += file->remote.size;
      if (isInCache(cache, file->remote))
        progress->addCompletedBytes(file->remote.size);
      else
        missing.push_back(file.get());
    }
    if (!missing.empty()) cache.prepareBlobs();
    // Set before the first call of the handler, so that its first look at the progress already has
    // the total. The downloads go on updating this same object.
    progress->setTotalBytes(totalBytes);
    if (onProgress) onProgress(progress);

    // Each round takes on only what the last one left. If one of three blobs is locked elsewhere,
    // the first round fetches two and later rounds ask for the third alone.
    while (!missing.empty()) {
      missing = downloadUnlocked(missing, cache, request, listing.commit, *progress, stop);
      if (!missing.empty()) waitForLockHolders(stop);
    }

    // Linked only once every blob is in place, so a failed download never
    // leaves a snapshot that looks complete.
    cache.prepareSnapshot(listing.commit);
    // Goes over `metadata`, not the downloads, so files whose blobs were cached or shared are
    // linked as well.
    for (const auto& file : metadata) cache.linkSnapshotFile(listing.commit, file->fileName, file->remote.etag);
    // A request that names the commit itself needs no ref to lead to it.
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
    // The move is needed: a member of a local object is not moved implicitly on return.
    return std::move(listing.listing);
  }

  // Downloads the blobs no other downloader holds, each under its lock, and
  // returns the ones held elsewhere. A blob that became complete while
  // someone else held it is counted and not fetched again.
  std::vector<const MetadataRequest*> downloadUnlocked(const std::vector<const MetadataRequest*>& blobs,
                                                       const RepoCache& cache, const SnapshotRequest& request,
                                                       const std::string& commit, DownloadProgress& progress,
                                                       const std::stop_token& stop) const {
    std::vector<const MetadataRequest*> heldElsewhere;
    // Declared before `downloads` and so destroyed after it: every blob file is closed before its
    // lock is released, also when an exception unwinds. All locks of a round are kept until its
    // last transfer ends.
    std::vector<BlobLock> locks;
    std::vector<std::unique_ptr<BlobDownload>> downloads;
    for (const auto* file : blobs) {
      auto lock = BlobLock::tryLock(cache.blobLock(file->remote.etag));
      if (!lock) {
        heldElsewhere.push_back(file);
        continue;
      }
      // Looked up again under the lock, since another downloader may have finished the blob after
      // the earlier look. `lock` is then released at the end of this pass.
      if (isInCache(cache, file->remote)) {
        progress.addCompletedBytes(file->remote.size);
        continue;
      }
      locks.push_back(std::move(*lock));
      downloads.push_back(std::make_unique<BlobDownload>(
          resolveUrl(settings_.endpoint, request.repo, commit, file->fileName), settings_.token, cache, file->remote,
          file->fileName, progress));
    }
    // With every blob held elsewhere there is nothing to run, and this returns at once.
    runTransfers(pointers(downloads), request.maxFilesAtOnce, stop);
    return heldElsewhere;
  }

  // An error while looking counts as not cached, because exists() then returns false.
  static bool isInCache(const RepoCache& cache, const RemoteFile& file) {
    std::error_code missing;
    return std::filesystem::exists(cache.blob(file.etag), missing);
  }

  // Until another downloader may have let go of a blob, or `stop`.
  static void waitForLockHolders(const std::stop_token& stop) {
    // The mutex guards no data and nobody notifies the condition variable; they are there for the
    // wait that a stop request can cut short.
    std::mutex mutex;
    std::condition_variable_any never;
    std::unique_lock lock(mutex);
    never.wait_for(lock, stop, lockRetryInterval, [] { return false; });
    // wait_for() returns false after a timeout and after a stop alike, so the token itself is
    // asked.
    if (stop.stop_requested()) throw Cancelled();
  }

  HubSettings settings_;
};

}  // namespace

std::unique_ptr<HubClient> makeHubClient(HubSettings settings) {
  return std::make_unique<CurlHubClient>(std::move(settings));
}

}  // namespace quellmar::platform
