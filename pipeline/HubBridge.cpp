/*
 * Turns a repository name into a checked identifier, puts it with the revision and file patterns
 * into a snapshot request, and returns the path the hub client answers with.
 */
#include "pipeline/HubBridge.h"

#include "platform/llm/ModelRuntimeError.h"

namespace quellmar {

std::filesystem::path HubBridge::download(const std::string& repositoryId, const std::optional<std::string>& revision,
                                          const std::vector<std::string>& patterns, bool /*useLatest*/,
                                          const platform::ProgressHandler& progress, std::stop_token stop) {
  auto repo = platform::RepoId::parse(repositoryId);
  if (!repo) throw platform::ModelRuntimeError(platform::ModelRuntimeErrorKind::invalidRepositoryIdentifier, repositoryId);
  // No revision means "main".
  const platform::SnapshotRequest request{std::move(*repo), revision.value_or("main"), patterns, 8};
  return upstream->downloadSnapshot(
      request,
      [&progress](std::shared_ptr<const platform::DownloadProgress> report) {
        // A caller may pass an empty handler; its reports are then dropped.
        if (progress) progress(std::move(report));
      },
      std::move(stop));
}

}  // namespace quellmar
