#pragma once

#include <httplib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quellmar::testing {

// An Ed25519 key pair made for one test.
class SigningKeys {
 public:
  SigningKeys();
  std::string publicBase64() const;
  std::string sign(std::string_view bytes) const;
  std::string signFile(const std::filesystem::path& file) const;

 private:
  std::array<std::uint8_t, 32> public_{};
  std::array<std::uint8_t, 64> secret_{};
};

struct FeedEntry {
  std::uint64_t build;
  std::string version;
  std::optional<std::string> channel;
  std::string url;
  std::string length;
  std::string signature;
  std::string notes = "Fixes and improvements.";
};
// An update feed with one item per entry.
std::string feedXml(const std::vector<FeedEntry>& entries);

// One entry of a tar archive made with libarchive.
struct ArchiveEntry {
  enum class Kind { file, folder, symlink, hardlink, fifo, characterDevice };
  std::string path;
  Kind kind = Kind::file;
  std::string contents;  // a file's bytes, or a link's target
  int mode = 0644;
};
void writeTarArchive(const std::filesystem::path& file, const std::vector<ArchiveEntry>& entries);
// A good update archive of `build`: its manifest, bin/quellmar and
// share/quellmar/notes.txt.
std::vector<ArchiveEntry> installTree(const std::string& version, std::uint64_t build);

// A loopback HTTP server on 127.0.0.1 for the updater's tests.
class UpdateServer {
 public:
  UpdateServer();
  ~UpdateServer();
  std::string url(const std::string& path) const;
  int port() const { return port_; }
  void serve(const std::string& path, std::string body, int status = 200);
  // Any request: a handler of the test's own.
  void handle(const std::string& path, httplib::Server::Handler handler);

 private:
  httplib::Server server_;
  // Routes change while the server runs, so one handler looks them up.
  std::mutex mutex_;
  std::map<std::string, httplib::Server::Handler> routes_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace quellmar::testing
