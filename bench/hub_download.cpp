// Download throughput of the hub client from a loopback hub, next to what
// the curl command line gets from the same server in the same run.
#include <benchmark/benchmark.h>
#include <fmt/core.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/hub/linux/CurlHubClient.h"
#include "platform/hub/linux/Sha256.h"
#include "tests/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace quellmar::platform;

constexpr std::size_t fileSize_bytes = 200 * 1024 * 1024;
// The most that one call of the storage's content provider sends, so a whole file of 200 MiB takes
// at least 200 calls.
constexpr std::size_t sendChunk_bytes = 1024 * 1024;
const std::string commit = "0123456789abcdef0123456789abcdef01234567";

// The hub's three answers for one large file: listing, resolve (a redirect
// to storage) and the storage itself, all on one loopback server.
class LoopbackHub {
 public:
  LoopbackHub() : content_(fileSize_bytes, '\0') {
    // Fills the file with varied bytes that are the same in each run. The product is taken before
    // the shift, and the cast keeps the low eight bits: i = 1 gives 2654435761 >> 13 = 324027,
    // whose low byte is 187.
    for (std::size_t i = 0; i < content_.size(); ++i) content_[i] = static_cast<char>(i * 2654435761u >> 13);
    Sha256 hash;
    hash.update(content_);
    sha256_ = hash.hexDigest();
    // The handlers run on the server's threads and read members without a lock. That works because
    // content_, sha256_ and port_ are set before the listening thread starts and don't change
    // afterwards.
    server_.Get(R"(/api/models/bench/model/revision/main)", [this](const httplib::Request&, httplib::Response& r) {
      r.set_content(fmt::format(R"({{"sha": "{}", "siblings": [{{"rfilename": "model.safetensors"}}]}})", commit),
                    "application/json");
    });
    server_.Get(R"(/bench/model/resolve/[0-9a-f]+/model.safetensors)",
                [this](const httplib::Request&, httplib::Response& r) {
                  r.set_header("X-Linked-Etag", "\"" + sha256_ + "\"");
                  r.set_header("X-Linked-Size", std::to_string(content_.size()));
                  // blobUrl() is called for each request and not while the route is set up, when
                  // port_ is still 0.
                  r.set_redirect(blobUrl(), 302);
                });
    server_.Get(R"(/storage/model.safetensors)", [this](const httplib::Request&, httplib::Response& r) {
      r.set_content_provider(content_.size(), "application/octet-stream",
                             [this](size_t offset, size_t length, httplib::DataSink& sink) {
                               // The server calls this again with a higher offset until the whole
                               // length is sent, so a short write is fine. The last call sends
                               // just what remains.
                               return sink.write(content_.data() + offset, std::min(length, sendChunk_bytes));
                             });
    });
    // Binding comes before the thread starts, so the port picked by the system is known by the
    // time the constructor returns and endpoint() can be used.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A server stopped before it accepts would never end.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackHub() {
    // stop() makes listen_after_bind() return, which lets join() finish. Destroying a thread that
    // was not joined would end the program.
    server_.stop();
    thread_.join();
  }

  std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string blobUrl() const { return endpoint() + "/storage/model.safetensors"; }

 private:
  std::string content_;
  std::string sha256_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Built on first use and shared by both benchmarks, so the content is generated and hashed once.
// Both call it before their loops, which keeps that work out of the timings.
LoopbackHub& hub() {
  static LoopbackHub instance;
  return instance;
}

// Removed at exit.
const fs::path& scratchFolder() {
  static const quellmar::TemporaryFolder folder;
  return folder.path();
}

void HubClientSnapshot(benchmark::State& state) {
  const auto cache = scratchFolder() / "cache";
  auto client = makeHubClient({hub().endpoint(), std::nullopt, cache});
  const SnapshotRequest request{*RepoId::parse("bench/model")};
  for (auto _ : state) {
    state.PauseTiming();
    // An emptied cache makes each iteration fetch the file again. The removal happens while the
    // timer is paused.
    fs::remove_all(cache);
    state.ResumeTiming();
    client->downloadSnapshot(request, {}, {});
  }
  fs::remove_all(cache);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fileSize_bytes));
}

void CurlCommandLine(benchmark::State& state) {
  const auto target = scratchFolder() / "curl.bin";
  // curl gets the storage address directly, so its time has no listing or redirect in it. With
  // --fail an HTTP error gives a non-zero exit status, which the loop checks for.
  const auto command = fmt::format("curl --silent --fail --location --output '{}' '{}'", target.string(), hub().blobUrl());
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(target);
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
  }
  fs::remove(target);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fileSize_bytes));
}

// Real time is needed because curl works in a child process, whose CPU time would not show in this
// one's.
BENCHMARK(CurlCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(HubClientSnapshot)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace
