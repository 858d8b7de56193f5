/*
 * Checks how the bridge turns a repository identifier, a revision and file patterns into one
 * snapshot request, and how the client's folder, progress and errors travel back to the caller. A
 * recording client stands in for the hub, so nothing is downloaded. Identifiers are checked before
 * the client is asked, which the tests see from its list of requests.
 */
#include "pipeline/HubBridge.h"

#include <gtest/gtest.h>

#include "platform/hub/HubError.h"
#include "platform/llm/ModelRuntimeError.h"

namespace quellmar {
namespace {

using platform::DownloadProgress;
using platform::SnapshotRequest;

// Records what it is asked, reports one progress and gives a fixed folder.
struct RecordingHubClient : platform::HubClient {
  std::vector<SnapshotRequest> requests;
  // Held by shared pointer so that a test can compare identity, not just contents.
  std::shared_ptr<const DownloadProgress> report = std::make_shared<DownloadProgress>();
  std::optional<platform::HubError> failure;

  std::filesystem::path downloadSnapshot(const SnapshotRequest& request,
                                         const platform::SnapshotProgressHandler& onProgress,
                                         std::stop_token) override {
    // Recorded before a failure is thrown, so a failed request still shows up in the list.
    requests.push_back(request);
    if (failure) throw *failure;
    // Reports once per request that does not fail, which is why a download is expected to deliver
    // a single report.
    onProgress(report);
    return "/cache/" + request.repo.text();
  }
};

TEST(HubBridge, AsksForTheRepositorySnapshotAndPassesProgressOn) {
  struct Case {
    std::optional<std::string> revision;
    std::string fetched;
  };
  // Without a revision the bridge asks for "main"; a given one goes through unchanged, slashes
  // included.
  for (const auto& [revision, fetched] : {Case{std::nullopt, "main"}, Case{"refs/pr/3", "refs/pr/3"}}) {
    // A new client for each case, so the count of requests starts at zero.
    auto client = std::make_shared<RecordingHubClient>();
    HubBridge bridge(client);
    std::vector<std::shared_ptr<const platform::ProgressReport>> reports;
    const std::vector<std::string> patterns{"*.safetensors", "*.json"};

    const auto folder = bridge.download("mlx-community/gemma-4-e2b-it-4bit", revision, patterns, true,
                                        [&](auto report) { reports.push_back(std::move(report)); }, {});

    EXPECT_EQ(folder, "/cache/mlx-community/gemma-4-e2b-it-4bit");
    ASSERT_EQ(client->requests.size(), 1u);
    const auto& request = client->requests[0];
    EXPECT_EQ(request.repo.namespaceName, "mlx-community");
    EXPECT_EQ(request.repo.name, "gemma-4-e2b-it-4bit");
    EXPECT_EQ(request.revision, fetched);
    EXPECT_EQ(request.patterns, patterns);
    // The test passes no such number; the bridge sets it itself.
    EXPECT_EQ(request.maxFilesAtOnce, 8u);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], client->report) << "the client's own report, not a copy";
  }
}

TEST(HubBridge, RefusesIdentifiersThatAreNotNamespaceAndName) {
  // In turn: no slash, an empty namespace, an empty name, both empty, and no text at all.
  for (const std::string identifier : {"gemma", "/gemma", "mlx-community/", "/", ""}) {
    auto client = std::make_shared<RecordingHubClient>();
    try {
      HubBridge(client).download(identifier, std::nullopt, {}, false, {}, {});
      // Records the failure without leaving the test, so the remaining identifiers are still
      // tried.
      ADD_FAILURE() << "accepted \"" << identifier << "\"";
    } catch (const platform::ModelRuntimeError& error) {
      EXPECT_EQ(error.kind(), platform::ModelRuntimeErrorKind::invalidRepositoryIdentifier);
      EXPECT_EQ(error.detail(), identifier);
    }
    // The refusal has to come before the client is asked; an error raised after a request would
    // leave an entry here.
    EXPECT_TRUE(client->requests.empty()) << identifier;
  }

  auto client = std::make_shared<RecordingHubClient>();
  // The first slash splits the identifier, and later ones stay in the name: "org" and
  // "family/model".
  HubBridge(client).download("org/family/model", std::nullopt, {}, false, {}, {});
  ASSERT_EQ(client->requests.size(), 1u);
  EXPECT_EQ(client->requests[0].repo.namespaceName, "org");
  EXPECT_EQ(client->requests[0].repo.name, "family/model");
}

TEST(HubBridge, PassesTheClientsErrorUnchanged) {
  auto client = std::make_shared<RecordingHubClient>();
  client->failure = platform::HubError(platform::HubErrorKind::hashMismatch, "model.safetensors");
  try {
    HubBridge(client).download("org/model", std::nullopt, {}, false, {}, {});
    // Without this line a download that swallowed the error would pass unnoticed.
    ADD_FAILURE() << "the download did not fail";
  } catch (const platform::HubError& error) {
    // An error of another type would not be caught here and would fail the test, so the bridge may
    // not wrap it in one of its own.
    EXPECT_EQ(error.kind(), platform::HubErrorKind::hashMismatch);
    EXPECT_EQ(error.description(), client->failure->description());
  }
}

}  // namespace
}  // namespace quellmar
