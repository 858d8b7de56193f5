/*
 * Maps etags, commits and revisions to paths in one repository's cache folder and performs the
 * steps that publish a download. A blob grows under its incomplete name, is renamed by
 * completeBlob() and is then linked into a snapshot. prepareBlobs() must run before a blob is
 * written, while linkSnapshotFile() creates the folders it needs. The object holds only the folder
 * path; the state itself is on disk.
 */
#include "platform/hub/RepoCache.h"

#include <algorithm>
#include <string>

#include "platform/hub/HubError.h"
#include "platform/util/FileContents.h"

namespace quellmar::platform {
namespace {

namespace fs = std::filesystem;

// Turns the throwing std::filesystem calls inside the operation into HubError, naming the path
// given here.
template <typename Operation>
void onFileSystem(const fs::path& path, Operation&& operation) {
  try {
    operation();
  } catch (const fs::filesystem_error& error) {
    throw HubError(HubErrorKind::fileSystem, path.string() + ": " + error.code().message());
  }
}

}  // namespace

RepoCache::RepoCache(const fs::path& cacheRoot, const RepoId& repo) : folder_(cacheRoot / repo.cacheFolderName()) {}

fs::path RepoCache::blob(std::string_view etag) const { return folder_ / "blobs" / etag; }

fs::path RepoCache::incompleteBlob(std::string_view etag) const {
  return folder_ / "blobs" / (std::string(etag) + ".incomplete");
}

// For "org/name" this is <cacheRoot>/.locks/models--org--name/<etag>.lock.
fs::path RepoCache::blobLock(std::string_view etag) const {
  return folder_.parent_path() / ".locks" / folder_.filename() / (std::string(etag) + ".lock");
}

fs::path RepoCache::snapshotFolder(std::string_view commit) const { return folder_ / "snapshots" / commit; }

void RepoCache::prepareBlobs() const {
  onFileSystem(folder_, [&] { fs::create_directories(folder_ / "blobs"); });
}

// Both names are in the same folder, so the rename does not copy the content and readers never see
// a partial blob under its final name.
void RepoCache::completeBlob(std::string_view etag) const {
  onFileSystem(blob(etag), [&] { fs::rename(incompleteBlob(etag), blob(etag)); });
}

void RepoCache::prepareSnapshot(std::string_view commit) const {
  onFileSystem(snapshotFolder(commit), [&] { fs::create_directories(snapshotFolder(commit)); });
}

void RepoCache::linkSnapshotFile(std::string_view commit, std::string_view file, std::string_view etag) const {
  const auto link = snapshotFolder(commit) / file;
  // From snapshots/<commit>/<dirs...>/ up to the repository folder.
  std::string target = "../../";
  // Each "/" in the name is one more folder to climb: "onnx/model.bin" gives
  // "../../../blobs/<etag>".
  for (auto depth = std::count(file.begin(), file.end(), '/'); depth > 0; --depth) target += "../";
  target += "blobs/" + std::string(etag);
  onFileSystem(link, [&] {
    fs::create_directories(link.parent_path());
    const auto linked = [&] {
      std::error_code ignored;
      return fs::is_symlink(link, ignored) && fs::read_symlink(link, ignored) == target;
    };
    if (linked()) return;
    // Clears a link to another blob or a plain file in its place; nothing there is no error.
    fs::remove(link);
    std::error_code error;
    fs::create_symlink(target, link, error);
    // Another download of the same snapshot may have linked it meanwhile.
    if (error && !linked()) throw fs::filesystem_error("create_symlink", link, error);
  });
}

void RepoCache::writeRef(std::string_view revision, std::string_view commit) const {
  const auto ref = folder_ / "refs" / revision;
  if (const auto written = writeFileAtomically(ref, commit); !written)
    throw HubError(HubErrorKind::fileSystem, ref.string() + ": " + written.error().message());
}

}  // namespace quellmar::platform
