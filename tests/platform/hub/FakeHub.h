#pragma once

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quellmar::platform {

// A stand-in for the model hub on 127.0.0.1, with a second server on
// another port as the storage that large files redirect to. It answers as
// the hub does and can be told to misbehave.
class FakeHub {
 public:
  enum class Serving {
    normally,
    dropHalfwayOnce,   // the first download closes the connection halfway
    ignoreRanges,      // answers a range with the whole file
    misanswerRanges,   // answers a range as partial content without saying which part
    redirectLoop,      // the storage address redirects to itself
    stallAfterStart,   // sends a little, then nothing until the hub stops
    stallOnceUntilReleased,  // the first download sends a little, then the rest once released
    shortBody,         // announces more bytes than it sends
    longBody,          // announces fewer bytes than it sends
    errorStatus,       // the storage answers with `errorStatus`
  };

  struct File {
    File() = default;
    File(std::string content, bool largeFile = false, Serving serving = Serving::normally,
         std::optional<std::string> announcedSha256 = {}, int errorStatus = 500)
        : content(std::move(content)),
          largeFile(largeFile),
          serving(serving),
          announcedSha256(std::move(announcedSha256)),
          errorStatus(errorStatus) {}

    std::string content;
    bool largeFile = false;
    Serving serving = Serving::normally;
    std::optional<std::string> announcedSha256;  // instead of the real one
    int errorStatus = 500;
  };

  struct Request {
    std::string server;  // "hub" or "storage"
    std::string method, path, range, authorization;
  };

  FakeHub();
  ~FakeHub();
  FakeHub(const FakeHub&) = delete;
  FakeHub& operator=(const FakeHub&) = delete;

  std::string endpoint() const;
  const std::string commit = "0123456789abcdef0123456789abcdef01234567";

  void addFile(const std::string& name, File file);
  // Replaces the file listing's answer.
  void answerListing(int status, std::string body);
  // The metadata answer for every file becomes this status.
  void answerResolve(int status);

  std::vector<Request> requests() const;
  // Blocks until a stalled download has sent its first bytes.
  void waitUntilStalled();
  bool isStalled() const;
  // Lets a download stalled once until released go on.
  void releaseStall();

  // `size` bytes of a fixed pattern that `seed` shifts.
  static std::string sampleBytes(std::size_t size, char seed = 0);
  static std::string sha256(const std::string& content);
  // The etag a small file is stored under.
  static std::string gitEtag(const std::string& content);

 private:
  void record(const std::string& server, const httplib::Request& request);
  void serveListing(const httplib::Request& request, httplib::Response& response);
  void serveResolve(const httplib::Request& request, httplib::Response& response);
  void serveStorage(const httplib::Request& request, httplib::Response& response);
  void serveContent(File& file, const httplib::Request& request, httplib::Response& response);

  httplib::Server hub_, storage_;
  int hubPort_ = 0, storagePort_ = 0;
  std::thread hubThread_, storageThread_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, File> files_;
  std::optional<std::pair<int, std::string>> listing_;
  std::optional<int> resolveStatus_;
  std::vector<Request> requests_;
  bool stalled_ = false;
  bool released_ = false;
  bool stopping_ = false;
};

}  // namespace quellmar::platform
