#pragma once

#include <filesystem>
#include <string_view>

#include "platform/hub/RepoId.h"

namespace quellmar::platform {

// One repository's folder in the hub cache, in the layout the hub's own
// tools read and write: blobs/<etag>, snapshots/<commit>/<file> linking to
// the blob, refs/<revision> holding the commit. Names must have passed
// the safety checks; file-system failures throw HubError(fileSystem).
class RepoCache {
 public:
  RepoCache(const std::filesystem::path& cacheRoot, const RepoId& repo);

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path blob(std::string_view etag) const;
  // Where a blob grows while it downloads; its name marks it unfinished.
  std::filesystem::path incompleteBlob(std::string_view etag) const;
  std::filesystem::path snapshotFolder(std::string_view commit) const;
  // What every writer of a blob locks: .locks/<repository folder>/<etag>.lock
  // beside the repository's folder, as the hub's tools have it.
  std::filesystem::path blobLock(std::string_view etag) const;

  // Creates the blobs folder.
  void prepareBlobs() const;
  // Moves a finished download into place as blobs/<etag>.
  void completeBlob(std::string_view etag) const;
  // Creates snapshots/<commit>, which a snapshot of no files leaves empty.
  void prepareSnapshot(std::string_view commit) const;
  // Points snapshots/<commit>/<file> at blobs/<etag> by a relative link.
  void linkSnapshotFile(std::string_view commit, std::string_view file, std::string_view etag) const;
  // Records that `revision` is at `commit`.
  void writeRef(std::string_view revision, std::string_view commit) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace quellmar::platform
