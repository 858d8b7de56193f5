/*
 * Runs the real download client against FakeHub and a temporary cache folder. A test fills the hub
 * with files or bad answers, downloads the snapshot of org/model, then checks three things: what
 * lies on disk, which error came out, and which requests the hub logged. HubClientTest holds the
 * hub, the cache and the helpers for a single download. ConcurrentDownloadTest builds on it with
 * two clients on their own threads, and uses the hub's stall to fix the order in which they reach
 * the shared blob.
 */
#include "platform/hub/linux/CurlHubClient.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <thread>

#include "platform/concurrency/Cancelled.h"
#include "platform/hub/FakeHub.h"
#include "platform/hub/HubError.h"
#include "platform/util/FileContents.h"
#include "support/TemporaryFolder.h"

namespace quellmar::platform {
namespace {

namespace fs = std::filesystem;

// Lists folders as well as files, relative to the given folder, and sorts them because directory
// iteration has no fixed order. A missing folder gives an empty list through the error code, so
// "nothing was written" can be checked without the folder existing.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error))
    names.push_back(entry.path().lexically_relative(folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

// GoogleTest builds a new fixture for each test, so hub, request log and cache start out empty
// every time.
class HubClientTest : public testing::Test {
 protected:
  // Each call makes a new client, so whatever a second download knows about the first must come
  // from the cache on disk. The callback keeps the latest report in progress, which tests read
  // once the download has ended.
  fs::path download(std::vector<std::string> patterns = {}, std::stop_token stop = {}) {
    auto client = makeHubClient({hub.endpoint(), token, cacheRoot_});
    SnapshotRequest request{*RepoId::parse("org/model"), "main", std::move(patterns)};
    return client->downloadSnapshot(
        request, [this](std::shared_ptr<const DownloadProgress> report) { progress = std::move(report); }, stop);
  }

  // Catches HubError alone; another exception, such as Cancelled, escapes and fails the test. The
  // value returned after ADD_FAILURE only lets the caller carry on.
  HubErrorKind failingKind(std::vector<std::string> patterns = {}) {
    try {
      download(std::move(patterns));
    } catch (const HubError& error) {
      return error.kind();
    }
    ADD_FAILURE() << "the download did not fail";
    return {};
  }

  fs::path repoFolder() const { return cacheRoot_ / "models--org--model"; }
  fs::path blobs() const { return repoFolder() / "blobs"; }

  // After a failed download the file is not in the cache as complete, and
  // no snapshot or ref claims the revision is there.
  void expectNotComplete(const std::string& etag) const {
    // Checks the finished name only: a partial blob under etag + ".incomplete" may remain for a
    // later resume.
    EXPECT_FALSE(fs::exists(blobs() / etag)) << etag;
    EXPECT_FALSE(fs::exists(repoFolder() / "snapshots"));
    EXPECT_FALSE(fs::exists(repoFolder() / "refs"));
  }

  // Counts over the whole life of the hub, so tests with several downloads compare against an
  // earlier count.
  std::size_t count(std::string_view server, std::string_view method) const {
    const auto requests = hub.requests();
    return std::count_if(requests.begin(), requests.end(),
                         [&](const FakeHub::Request& r) { return r.server == server && r.method == method; });
  }

  FakeHub hub;
  std::optional<std::string> token;
  std::shared_ptr<const DownloadProgress> progress;
  // Must stay declared before cacheRoot_, which is initialised from it.
  TemporaryFolder cache_;
  const fs::path& cacheRoot_ = cache_.path();
};

TEST_F(HubClientTest, DownloadsASnapshotInTheHubToolsLayout) {
  const auto config = std::string(R"({"model_type": "tiny"})");
  const auto weights = FakeHub::sampleBytes(300'000, 'w');
  const auto vocabulary = std::string("a\nb\n");
  hub.addFile("config.json", {config});
  hub.addFile("model.safetensors", {weights, true});
  hub.addFile("tokenizer/vocab.txt", {vocabulary});

  const auto snapshot = download();

  EXPECT_EQ(snapshot, repoFolder() / "snapshots" / hub.commit);
  EXPECT_EQ(readFileContents(snapshot / "config.json"), config);
  EXPECT_EQ(readFileContents(snapshot / "model.safetensors"), weights);
  EXPECT_EQ(readFileContents(snapshot / "tokenizer/vocab.txt"), vocabulary);
  // Links are relative to their own folder. From snapshots/<commit>/ it is two levels up to the
  // repo folder, and one more for a file inside tokenizer/. Large files are stored under their
  // sha256, small ones under the hub's etag.
  EXPECT_EQ(fs::read_symlink(snapshot / "model.safetensors"), "../../blobs/" + FakeHub::sha256(weights));
  EXPECT_EQ(fs::read_symlink(snapshot / "config.json"), "../../blobs/" + FakeHub::gitEtag(config));
  EXPECT_EQ(fs::read_symlink(snapshot / "tokenizer/vocab.txt"), "../../../blobs/" + FakeHub::gitEtag(vocabulary));
  EXPECT_EQ(readFileContents(repoFolder() / "refs/main"), hub.commit);
  auto expectedBlobs = std::vector{FakeHub::gitEtag(config), FakeHub::gitEtag(vocabulary), FakeHub::sha256(weights)};
  std::sort(expectedBlobs.begin(), expectedBlobs.end());
  // An exact match: three files give three blobs, with no unfinished leftover beside them.
  EXPECT_EQ(namesIn(blobs()), expectedBlobs);
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->fractionCompleted(), 1.0);
  // Here 22 + 300,000 + 4 = 300,026 bytes, so small and large files both count towards the
  // progress.
  EXPECT_EQ(progress->completedBytes(), config.size() + weights.size() + vocabulary.size());
  EXPECT_EQ(progress->totalBytes(), progress->completedBytes());

  // What is in the cache, however it got there, is not fetched again.
  const auto downloadsBefore = count("storage", "GET") + count("hub", "GET");
  // Only GETs are compared, so repeated metadata HEADs would not fail this check.
  EXPECT_EQ(download(), snapshot);
  EXPECT_EQ(count("storage", "GET") + count("hub", "GET"), downloadsBefore + 1);  // the listing alone
}

TEST_F(HubClientTest, PatternsSelectTheFiles) {
  for (const auto* name : {"config.json", "model.safetensors", "tokenizer/tokenizer.json", "README.md"})
    hub.addFile(name, {name});
  struct Case {
    std::vector<std::string> patterns;
    std::vector<std::string> files;
  };
  // No patterns means every file. "*.json" also has to match tokenizer/tokenizer.json, so the star
  // crosses slashes. A pattern that matches nothing is no error and still yields an empty snapshot
  // folder. The entry "tokenizer" is the folder itself, which namesIn lists too.
  const Case cases[] = {
      {{}, {"README.md", "config.json", "model.safetensors", "tokenizer", "tokenizer/tokenizer.json"}},
      {{"*.json"}, {"config.json", "tokenizer", "tokenizer/tokenizer.json"}},
      {{"model.*", "config.json"}, {"config.json", "model.safetensors"}},
      {{"*.bin"}, {}},
  };
  for (const auto& [patterns, files] : cases) {
    fs::remove_all(repoFolder());
    // The request log keeps growing across the cases; this marks where the current one begins.
    const auto asked = hub.requests().size();
    const auto snapshot = download(patterns);
    EXPECT_TRUE(fs::is_directory(snapshot));
    EXPECT_EQ(namesIn(snapshot), files) << testing::PrintToString(patterns);
    // Files outside the patterns are never asked for.
    const auto requests = hub.requests();
    for (auto request = requests.begin() + asked; request != requests.end(); ++request) {
      const auto resolved = request->path.find("/resolve/" + hub.commit + "/");
      // The listing request has no resolve part and is skipped.
      if (resolved == std::string::npos) continue;
      // The 10 covers "/resolve/" with its 9 characters and the slash after the commit. With a
      // commit of 40 characters the file name starts 50 after the match.
      const auto file = request->path.substr(resolved + hub.commit.size() + 10);
      EXPECT_NE(std::find(files.begin(), files.end(), file), files.end()) << file;
    }
  }
}

// The storage listens on another port and so is another origin. A token sent along with the
// redirect would show up in its logged requests.
TEST_F(HubClientTest, LargeFilesComeFromTheStorageWithoutTheToken) {
  token = "hf_secret";
  hub.addFile("model.safetensors", {FakeHub::sampleBytes(100'000, 'm'), true});

  download();

  ASSERT_EQ(count("storage", "GET"), 1u);
  for (const auto& request : hub.requests())
    EXPECT_EQ(request.authorization, request.server == "hub" ? "Bearer hf_secret" : "") << request.path;
}

TEST_F(HubClientTest, ResumesAFileAfterADroppedConnection) {
  const auto weights = FakeHub::sampleBytes(1'000'000, 'r');
  const auto incomplete = blobs() / (FakeHub::sha256(weights) + ".incomplete");
  // The second attempt asks for the missing rest. A proper partial answer is appended, a full
  // answer replaces what was kept, and a partial answer that does not name its range is refused,
  // because its bytes could belong anywhere in the file.
  enum class Outcome { resumed, restarted, refused };
  struct Case {
    FakeHub::Serving secondAttempt;
    Outcome outcome;
  };
  const Case cases[] = {
      {FakeHub::Serving::normally, Outcome::resumed},
      {FakeHub::Serving::ignoreRanges, Outcome::restarted},
      {FakeHub::Serving::misanswerRanges, Outcome::refused},
  };
  for (const auto& [secondAttempt, outcome] : cases) {
    fs::remove_all(repoFolder());
    // Adding the file again arms the drop anew, since the hub switches it back to normal after one
    // use.
    hub.addFile("model.safetensors", {weights, true, FakeHub::Serving::dropHalfwayOnce});
    EXPECT_EQ(failingKind(), HubErrorKind::incompleteBody);
    expectNotComplete(FakeHub::sha256(weights));
    // The kept size is read from disk and not assumed to be half the file, as it depends on how
    // much arrived before the connection closed.
    const auto kept = fs::file_size(incomplete);
    EXPECT_GT(kept, 0u);

    hub.addFile("model.safetensors", {weights, true, secondAttempt});
    if (outcome == Outcome::refused) {
      EXPECT_EQ(failingKind(), HubErrorKind::incompleteBody);
      // The refused answer must leave the partial blob untouched, so a later attempt can still
      // resume from it.
      EXPECT_EQ(fs::file_size(incomplete), kept);
      continue;
    }
    const auto snapshot = download();
    // The storage GET is the last request of the download. With 500,000 bytes kept, the range
    // would be "bytes=500000-".
    EXPECT_EQ(hub.requests().back().range, "bytes=" + std::to_string(kept) + "-");
    EXPECT_EQ(readFileContents(snapshot / "model.safetensors"), weights);
    EXPECT_FALSE(fs::exists(incomplete));
    // Holds for a restart as well: the bytes thrown away must not be counted on top of the full
    // 1,000,000.
    EXPECT_EQ(progress->completedBytes(), weights.size());
  }
}

TEST_F(HubClientTest, RevisionsAreFetchedAndRecorded) {
  hub.addFile("config.json", {"{}"});
  const auto client = makeHubClient({hub.endpoint(), token, cacheRoot_});
  const auto repo = *RepoId::parse("org/model");

  client->downloadSnapshot({repo, "refs/pr/1"}, {}, {});
  // The slashes of the revision stay in the URL as they are.
  EXPECT_EQ(hub.requests().front().path, "/api/models/org/model/revision/refs/pr/1");
  // The revision is used as a path below refs, so its own leading "refs" appears a second time.
  EXPECT_EQ(readFileContents(repoFolder() / "refs/refs/pr/1"), hub.commit);

  // A commit needs no ref of its own.
  fs::remove_all(repoFolder() / "refs");
  client->downloadSnapshot({repo, hub.commit}, {}, {});
  EXPECT_FALSE(fs::exists(repoFolder() / "refs"));

  fs::remove_all(repoFolder());
  // Below the repo's refs folder this revision would resolve to "escape" in the cache root,
  // outside the repo folder. It has to be refused before even the repo folder is created.
  EXPECT_THROW(client->downloadSnapshot({repo, "../../escape"}, {}, {}), HubError);
  EXPECT_FALSE(fs::exists(repoFolder()));
}

TEST_F(HubClientTest, HostileListingsAreRefusedBeforeAnythingIsWritten) {
  // The harmless config.json comes first, so a client that checked names one by one while
  // downloading would already have written something.
  const auto listingOf = [](std::string name) {
    return nlohmann::json{{"sha", "0123456789abcdef0123456789abcdef01234567"},
                          {"siblings", {{{"rfilename", "config.json"}}, {{"rfilename", name}}}}}
        .dump();
  };
  struct Case {
    std::string body;
    HubErrorKind kind;
  };
  // The names climb out with "..", start at the root, use backslashes, hold a NUL byte or have an
  // empty part. The explicit length 11 keeps the NUL and the ".json" after it. A bad sha counts as
  // an unsafe name too, as it names the snapshot folder. The last three are no JSON, no siblings,
  // and a sibling without rfilename.
  const Case cases[] = {
      {listingOf("../../../.bashrc"), HubErrorKind::unsafeName},
      {listingOf("weights/../../escape"), HubErrorKind::unsafeName},
      {listingOf("/etc/passwd"), HubErrorKind::unsafeName},
      {listingOf("dir\\..\\escape"), HubErrorKind::unsafeName},
      {listingOf(std::string("model\0.json", 11)), HubErrorKind::unsafeName},
      {listingOf("dir//file"), HubErrorKind::unsafeName},
      {R"({"sha": "../../refs", "siblings": []})", HubErrorKind::unsafeName},
      {"<html>Service unavailable</html>", HubErrorKind::invalidListing},
      {R"({"sha": "0123456789abcdef0123456789abcdef01234567"})", HubErrorKind::invalidListing},
      {R"({"sha": "0123456789abcdef0123456789abcdef01234567", "siblings": [{"name": "x"}]})",
       HubErrorKind::invalidListing},
  };
  hub.addFile("config.json", {"{}"});
  for (const auto& [body, kind] : cases) {
    hub.answerListing(200, body);
    EXPECT_EQ(failingKind(), kind) << body;
    EXPECT_TRUE(namesIn(cacheRoot_).empty()) << body;
  }
  // Not even the harmless file may have been asked for.
  EXPECT_EQ(count("hub", "HEAD"), 0u);
}

TEST_F(HubClientTest, BrokenAnswersEndTheDownloadWithNothingComplete) {
  using Serving = FakeHub::Serving;
  struct Case {
    std::string name;
    FakeHub::File file;
    HubErrorKind kind;
  };
  const auto weights = FakeHub::sampleBytes(50'000, 'e');
  // Short and long body are wrong in opposite directions: 50,010 bytes announced and 49,990 sent,
  // against 49,990 announced and 50,000 sent. In the last case no storage is involved; the hub
  // itself answers 500.
  const Case cases[] = {
      {"wrong hash", {weights, true, Serving::normally, FakeHub::sha256("other")}, HubErrorKind::hashMismatch},
      {"short body", {weights, true, Serving::shortBody}, HubErrorKind::incompleteBody},
      {"long body", {weights, true, Serving::longBody}, HubErrorKind::incompleteBody},
      {"redirect loop", {weights, true, Serving::redirectLoop}, HubErrorKind::tooManyRedirects},
      {"storage error", {weights, true, Serving::errorStatus, {}, 403}, HubErrorKind::httpStatus},
      {"small file error", {"{}", false, Serving::errorStatus, {}, 500}, HubErrorKind::httpStatus},
  };
  hub.addFile("config.json", {"{}"});
  for (const auto& [name, file, kind] : cases) {
    // Clears the previous case, whose partial blob could otherwise turn this download into a
    // resume.
    fs::remove_all(repoFolder());
    hub.addFile("model.safetensors", file);
    EXPECT_EQ(failingKind(), kind) << name;
    expectNotComplete(file.largeFile ? FakeHub::sha256(file.content) : FakeHub::gitEtag(file.content));
  }
  // A blob that failed its hash is not kept for a resume.
  hub.addFile("model.safetensors", {weights, true, Serving::normally, FakeHub::sha256("other")});
  fs::remove_all(repoFolder());
  failingKind();
  EXPECT_FALSE(fs::exists(blobs() / (FakeHub::sha256(weights) + ".incomplete")));
}

TEST_F(HubClientTest, ErrorStatusesOfTheHubAreTyped) {
  hub.addFile("config.json", {"{}"});
  for (const int status : {401, 404, 500}) {
    hub.answerListing(status, R"({"error": "no"})");
    try {
      download();
      ADD_FAILURE() << status;
    } catch (const HubError& error) {
      EXPECT_EQ(error.kind(), HubErrorKind::httpStatus);
      EXPECT_EQ(error.httpStatus(), status);
    }
  }
  // A canned listing cannot be withdrawn, only replaced, so a valid one is written out by hand to
  // get the client as far as the metadata request.
  hub.answerListing(200, R"({"sha": "0123456789abcdef0123456789abcdef01234567",
                             "siblings": [{"rfilename": "config.json"}]})");
  hub.answerResolve(403);
  EXPECT_EQ(failingKind(), HubErrorKind::httpStatus);
  // The listing succeeded this time, yet a failed metadata request must still leave the cache
  // empty.
  EXPECT_TRUE(namesIn(cacheRoot_).empty());
}

TEST_F(HubClientTest, CancellingLeavesOnlyUnfinishedBlobs) {
  hub.addFile("config.json", {"{}"});
  const auto weights = FakeHub::sampleBytes(2'000'000, 'c');
  hub.addFile("model.safetensors", {weights, true, FakeHub::Serving::stallAfterStart});

  std::stop_source stop;
  std::exception_ptr failure;
  // An exception leaving the thread function would end the whole process, so it is stored and
  // examined after the join.
  std::jthread downloader([&] {
    try {
      download({}, stop.get_token());
    } catch (...) {
      failure = std::current_exception();
    }
  });
  hub.waitUntilStalled();
  // The bytes sent before the stall reach the unfinished blob.
  const auto incomplete = blobs() / (FakeHub::sha256(weights) + ".incomplete");
  // While the file is missing, file_size returns the largest value and sets error, so the size
  // test alone would end the loop too early.
  for (std::error_code error; fs::file_size(incomplete, error) < 4096 || error;)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  stop.request_stop();
  downloader.join();

  ASSERT_TRUE(failure);
  // Stopping is reported as Cancelled and not as a HubError.
  EXPECT_THROW(std::rethrow_exception(failure), Cancelled);
  ASSERT_TRUE(progress);
  // At most 4,098 of 2,000,002 bytes have arrived, a fraction of about 0.002.
  EXPECT_GT(progress->fractionCompleted(), 0.0);
  EXPECT_LT(progress->fractionCompleted(), 1.0);
  expectNotComplete(FakeHub::sha256(weights));
  EXPECT_EQ(fs::file_size(incomplete), 4096u);
}

// Two downloads of one model into one cache, as when a second load starts
// while the first is still stopping.
class ConcurrentDownloadTest : public HubClientTest {
 protected:
  // weights is a member with an initialiser, so it is ready before this body runs.
  ConcurrentDownloadTest() {
    hub.addFile("config.json", {"{}"});
    hub.addFile("model.safetensors", {weights, true, FakeHub::Serving::stallOnceUntilReleased});
  }

  // The thread is declared last and so destroyed first: its destructor joins before the results
  // and the stop source it uses go away.
  struct Download {
    std::optional<fs::path> snapshot;
    std::exception_ptr failure;
    std::stop_source stop;
    std::jthread thread;
  };

  // The thread keeps a reference to download, which must therefore outlive it and stay where it
  // is.
  void start(Download& download) {
    download.thread = std::jthread([this, &download] {
      try {
        // Does not use the fixture's download(), because both threads would then write the shared
        // progress member.
        auto client = makeHubClient({hub.endpoint(), token, cacheRoot_});
        SnapshotRequest request{*RepoId::parse("org/model"), "main", {}};
        download.snapshot = client->downloadSnapshot(request, {}, download.stop.get_token());
      } catch (...) {
        download.failure = std::current_exception();
      }
    });
  }

  // Until both downloads have asked for the sizes of both files: the second
  // then finds the blob locked.
  void waitForBothListings() const {
    // Two downloads with two files each make 4 HEAD requests. The limit of 10,000 rounds of at
    // least 1 ms turns a hang into a failure.
    for (int waited_ms = 0; count("hub", "HEAD") < 4; ++waited_ms) {
      ASSERT_LT(waited_ms, 10'000) << "the second download never asked for the files";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // In order of arrival; an empty string stands for a request without a Range header.
  std::vector<std::string> storageRanges() const {
    std::vector<std::string> ranges;
    for (const auto& request : hub.requests())
      if (request.server == "storage" && request.method == "GET") ranges.push_back(request.range);
    return ranges;
  }

  const std::string weights = FakeHub::sampleBytes(2'000'000, 'd');
  // Built from weights, so it has to be declared after it.
  const fs::path blob = blobs() / FakeHub::sha256(weights);
  Download first, second;
};

TEST_F(ConcurrentDownloadTest, TheSecondWaitsForTheBlobAndFindsItComplete) {
  start(first);
  // The first download must be inside the blob before the second starts, or either could become
  // the one that fetches it.
  hub.waitUntilStalled();
  start(second);
  waitForBothListings();
  hub.releaseStall();
  first.thread.join();
  second.thread.join();

  ASSERT_FALSE(first.failure);
  ASSERT_FALSE(second.failure);
  EXPECT_EQ(first.snapshot, second.snapshot);
  EXPECT_EQ(storageRanges().size(), 1u) << "the blob was fetched twice";
  EXPECT_EQ(readFileContents(blob), weights);
  EXPECT_FALSE(fs::exists(blobs() / (FakeHub::sha256(weights) + ".incomplete")));
}

TEST_F(ConcurrentDownloadTest, ABlobLeftByAStoppedDownloadIsResumedByTheWaitingOne) {
  start(first);
  hub.waitUntilStalled();
  start(second);
  waitForBothListings();
  // No releaseStall here: the first connection stays stalled on the server, while the second
  // download gets a normal answer because the stall applies once.
  first.stop.request_stop();
  first.thread.join();
  second.thread.join();

  ASSERT_TRUE(first.failure);
  EXPECT_THROW(std::rethrow_exception(first.failure), Cancelled);
  ASSERT_FALSE(second.failure);
  // The first request asked for the whole file. The second starts at 4096, exactly where the
  // stopped download left the blob.
  EXPECT_EQ(storageRanges(), (std::vector<std::string>{"", "bytes=4096-"}));
  EXPECT_EQ(readFileContents(blob), weights);
}

TEST_F(ConcurrentDownloadTest, AWaitingDownloadStopsWhenAsked) {
  start(first);
  hub.waitUntilStalled();
  start(second);
  waitForBothListings();
  second.stop.request_stop();
  // Joined before the stall is released, so the second must give up while the first still holds
  // the blob.
  second.thread.join();
  ASSERT_TRUE(second.failure);
  EXPECT_THROW(std::rethrow_exception(second.failure), Cancelled);

  hub.releaseStall();
  first.thread.join();
  ASSERT_FALSE(first.failure);
  // The stopped waiter must not have disturbed the blob the first was writing.
  EXPECT_EQ(readFileContents(blob), weights);
}

}  // namespace
}  // namespace quellmar::platform
