/*
 * Runs two HTTP servers on loopback ports: the hub, which answers listings, metadata and small
 * files, and the storage, which sends large files after a redirect. Handlers log the request, look
 * the file up in files_ and, where content is due, let serveContent act out the file's serving
 * mode. Server threads and the test share the files, the log and the flags under mutex_, with
 * changed_ signalling stalls, releases and shutdown. Body callbacks run after their handler has
 * returned, so they lock again for themselves.
 */
#include "platform/hub/FakeHub.h"

#include <nlohmann/json.hpp>

#include <chrono>

#include "platform/hub/linux/Sha256.h"

namespace quellmar::platform {

FakeHub::FakeHub() {
  // The revision part accepts slashes, so refs/pr/1 matches as a whole. httplib routes HEAD
  // requests to these handlers too.
  hub_.Get(R"(/api/models/[^/]+/[^/]+/revision/.+)",
           [this](const httplib::Request& request, httplib::Response& response) { serveListing(request, response); });
  hub_.Get(R"(/[^/]+/[^/]+/resolve/[^/]+/.+)",
           [this](const httplib::Request& request, httplib::Response& response) { serveResolve(request, response); });
  storage_.Get(R"(/blobs/.+)",
               [this](const httplib::Request& request, httplib::Response& response) { serveStorage(request, response); });
  // Bound sockets already listen, so clients may connect before the
  // accepting threads run.
  hubPort_ = hub_.bind_to_any_port("127.0.0.1");
  storagePort_ = storage_.bind_to_any_port("127.0.0.1");
  // listen_after_bind blocks until the server is stopped, hence one thread per server.
  hubThread_ = std::thread([this] { hub_.listen_after_bind(); });
  storageThread_ = std::thread([this] { storage_.listen_after_bind(); });
  // A server stopped before its thread has started accepting would never
  // end; wait until both accept.
  while (!hub_.is_running() || !storage_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeHub::~FakeHub() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Callbacks asleep in a stall must wake before the joins below, since a server's listening call
  // returns only after its workers have finished.
  changed_.notify_all();
  hub_.stop();
  storage_.stop();
  hubThread_.join();
  storageThread_.join();
}

std::string FakeHub::endpoint() const { return "http://127.0.0.1:" + std::to_string(hubPort_); }

void FakeHub::addFile(const std::string& name, File file) {
  std::lock_guard lock(mutex_);
  // An existing name is overwritten, serving mode included, so a test can arm the same file again
  // between downloads.
  files_[name] = std::move(file);
}

void FakeHub::answerListing(int status, std::string body) {
  std::lock_guard lock(mutex_);
  listing_ = {status, std::move(body)};
}

void FakeHub::answerResolve(int status) {
  std::lock_guard lock(mutex_);
  resolveStatus_ = status;
}

std::vector<FakeHub::Request> FakeHub::requests() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, so the caller can walk the log while server threads append to it.
  return requests_;
}

bool FakeHub::isStalled() const {
  std::lock_guard lock(mutex_);
  return stalled_;
}

void FakeHub::releaseStall() {
  {
    std::lock_guard lock(mutex_);
    released_ = true;
  }
  changed_.notify_all();
}

void FakeHub::waitUntilStalled() {
  std::unique_lock lock(mutex_);
  // stalled_ is never reset, so after the first stall this returns at once.
  changed_.wait(lock, [this] { return stalled_; });
}

std::string FakeHub::sampleBytes(std::size_t size, char seed) {
  std::string content(size, '\0');
  // The pattern repeats every 251 bytes; for i = 9 it adds 279 % 251 = 28 to the seed. As 4096 is
  // no multiple of 251, a file joined wrongly at that offset shows.
  for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>(seed + i * 31 % 251);
  return content;
}

std::string FakeHub::sha256(const std::string& content) {
  Sha256 hash;
  hash.update(content);
  return hash.hexDigest();
}

std::string FakeHub::gitEtag(const std::string& content) { return sha256("blob " + content).substr(0, 40); }

void FakeHub::record(const std::string& server, const httplib::Request& request) {
  // Takes the lock itself, and std::mutex is not recursive, so handlers call this before locking.
  // Absent headers are logged as empty strings.
  std::lock_guard lock(mutex_);
  requests_.push_back({server, request.method, request.path, request.get_header_value("Range"),
                       request.get_header_value("Authorization")});
}

void FakeHub::serveListing(const httplib::Request& request, httplib::Response& response) {
  record("hub", request);
  std::lock_guard lock(mutex_);
  if (listing_) {
    response.status = listing_->first;
    response.set_content(listing_->second, "application/json");
    return;
  }
  // Starting from an explicit array makes a hub without files answer [] and not null.
  auto siblings = nlohmann::json::array();
  for (const auto& [name, file] : files_) siblings.push_back({{"rfilename", name}});
  response.set_content(nlohmann::json{{"sha", commit}, {"siblings", siblings}}.dump(), "application/json");
}

void FakeHub::serveResolve(const httplib::Request& request, httplib::Response& response) {
  record("hub", request);
  const std::string prefix = "/resolve/" + commit + "/";
  const auto at = request.path.find(prefix);
  std::unique_lock lock(mutex_);
  // Only paths with the exact commit are found; resolving by a branch name such as main ends in
  // the 404.
  const auto found = at == std::string::npos ? files_.end() : files_.find(request.path.substr(at + prefix.size()));
  if (found == files_.end()) {
    response.status = 404;
    return;
  }
  // Checked after the lookup, so unknown files still get 404.
  if (resolveStatus_) {
    response.status = *resolveStatus_;
    return;
  }
  auto& [name, file] = *found;
  // A small file takes this path for HEAD as well as GET, so either one uses up a once-only mode.
  if (!file.largeFile) {
    response.set_header("ETag", "\"" + gitEtag(file.content) + "\"");
    serveContent(file, request, response);
    return;
  }
  std::uint64_t size = file.content.size();
  // For 50,000 bytes of content, shortBody announces 50,010 and longBody 49,990. The size is
  // unsigned, so longBody needs at least 10 bytes.
  if (file.serving == Serving::shortBody) size += 10;
  if (file.serving == Serving::longBody) size -= 10;
  response.set_header("X-Linked-Etag", "\"" + file.announcedSha256.value_or(sha256(file.content)) + "\"");
  response.set_header("X-Linked-Size", std::to_string(size));
  response.set_header("ETag", "\"" + gitEtag(file.content) + "\"");
  response.set_redirect("http://127.0.0.1:" + std::to_string(storagePort_) + "/blobs/" + name, 302);
}

void FakeHub::serveStorage(const httplib::Request& request, httplib::Response& response) {
  record("storage", request);
  std::unique_lock lock(mutex_);
  const auto found = files_.find(request.path.substr(std::string("/blobs/").size()));
  if (found == files_.end()) {
    response.status = 404;
    return;
  }
  serveContent(found->second, request, response);
}

void FakeHub::serveContent(File& file, const httplib::Request& request, httplib::Response& response) {
  // The caller holds mutex_. Callbacks capture this copy because they run later, when addFile may
  // have replaced the entry.
  const auto content = file.content;
  switch (file.serving) {
    case Serving::normally:
    case Serving::longBody:
      // httplib cuts a requested range out of this content itself. For longBody the false part is
      // the size serveResolve announced.
      response.set_content(content, "application/octet-stream");
      return;
    case Serving::shortBody:
      response.set_content(content.substr(0, content.size() - 10), "application/octet-stream");
      return;
    case Serving::ignoreRanges:
      // The server would answer the range itself.
      const_cast<httplib::Request&>(request).ranges.clear();
      response.set_content(content, "application/octet-stream");
      return;
    case Serving::misanswerRanges:
      response.set_chunked_content_provider("application/octet-stream", [content](size_t, httplib::DataSink& sink) {
        sink.write(content.data(), content.size());
        sink.done();
        return true;
      });
      return;
    case Serving::errorStatus:
      response.status = file.errorStatus;
      return;
    case Serving::redirectLoop:
      response.set_redirect(request.path, 302);
      return;
    case Serving::stallOnceUntilReleased:
      // Switched back as the request arrives, not when the stall ends, so a second download in the
      // meantime is served normally.
      file.serving = Serving::normally;
      response.set_content_provider(content.size(), "application/octet-stream",
                                    [this, content](size_t offset, size_t length, httplib::DataSink& sink) {
                                      // httplib calls again with the offset moved past what was
                                      // written: first 0, then 4096 with the remaining length. The
                                      // content must hold at least 4096 bytes.
                                      if (offset == 0) {
                                        sink.write(content.data(), 4096);
                                        std::lock_guard lock(mutex_);
                                        stalled_ = true;
                                        changed_.notify_all();
                                        return true;
                                      }
                                      {
                                        std::unique_lock lock(mutex_);
                                        changed_.wait(lock, [this] { return released_ || stopping_; });
                                        // Shutdown without a release: returning false drops the
                                        // connection.
                                        if (!released_) return false;
                                      }
                                      sink.write(content.data() + offset, length);
                                      return true;
                                    });
      return;
    case Serving::dropHalfwayOnce:
      file.serving = Serving::normally;
      response.set_content_provider(content.size(), "application/octet-stream",
                                    [content](size_t, size_t, httplib::DataSink& sink) {
                                      // The full length is already announced, so stopping at
                                      // 500,000 of 1,000,000 bytes leaves the client with a short
                                      // body.
                                      sink.write(content.data(), content.size() / 2);
                                      return false;
                                    });
      return;
    case Serving::stallAfterStart:
      response.set_content_provider(content.size(), "application/octet-stream",
                                    [this, content](size_t offset, size_t, httplib::DataSink& sink) {
                                      if (offset == 0) {
                                        sink.write(content.data(), 4096);
                                        std::lock_guard lock(mutex_);
                                        stalled_ = true;
                                        changed_.notify_all();
                                        return true;
                                      }
                                      std::unique_lock lock(mutex_);
                                      // releaseStall wakes this wait too, but the condition looks
                                      // at stopping_ alone, so the download stays stalled until
                                      // the destructor runs.
                                      changed_.wait(lock, [this] { return stopping_; });
                                      return false;
                                    });
      return;
  }
}

}  // namespace quellmar::platform
