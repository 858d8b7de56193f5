/*
 * Builds the inputs for the update tests: signing keys, feed XML, tar archives with chosen
 * entries, a minimal install tree and a local HTTP server. The writers pass awkward values
 * through, such as paths with ".." or an empty signature, so that tests can produce input the
 * updater must refuse. The server listens on its own thread and looks routes up for each request,
 * which lets a test add or replace them while it runs; a mutex guards that table.
 */
#include "UpdateFixtures.h"

#include <archive.h>
#include <archive_entry.h>
#include <fmt/format.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/updates/linux/UpdateFeed.h"

namespace quellmar::testing {
namespace {

// The length libsodium gives includes the closing zero byte, which is cut off afterwards. A
// 64-byte signature takes 89 bytes here and ends as 88 characters.
std::string base64(const std::uint8_t* bytes, std::size_t size) {
  std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.find('\0'));
  return text;
}

// Enough for element text and double-quoted attributes: "Line <two> & more." becomes "Line
// &lt;two> &amp; more.", as a lone ">" is legal there.
std::string xmlEscaped(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

}  // namespace

SigningKeys::SigningKeys() {
  // sodium_init returns 1 when the library is already running, so only a negative result is a
  // failure. It must come before the keys are made.
  if (sodium_init() < 0) throw std::runtime_error("libsodium did not start");
  // Each object gets a fresh random pair, so a signature from one SigningKeys does not verify
  // against another's public key.
  crypto_sign_keypair(public_.data(), secret_.data());
}

std::string SigningKeys::publicBase64() const { return base64(public_.data(), public_.size()); }

std::string SigningKeys::sign(std::string_view bytes) const {
  std::array<std::uint8_t, crypto_sign_BYTES> signature{};
  // The signature has a fixed size, so no length is asked for.
  crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                       secret_.data());
  return base64(signature.data(), signature.size());
}

std::string SigningKeys::signFile(const std::filesystem::path& file) const {
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration. A file that
  // cannot be opened reads as empty, and the result is then a signature of zero bytes.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return sign(bytes);
}

// Version, notes and address are escaped; channel, length and signature go in as given, so callers
// must keep markup characters out of those.
std::string feedXml(const std::vector<FeedEntry>& entries) {
  std::string xml = fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\" xmlns:update=\"{}\">\n<channel>\n"
      "<title>Quellmar</title>\n",
      platform::updateFeedNamespace);
  for (const FeedEntry& entry : entries) {
    xml += fmt::format("<item>\n<title>Version {0}</title>\n<update:build>{1}</update:build>\n"
                       "<update:version>{0}</update:version>\n",
                       xmlEscaped(entry.version), entry.build);
    if (entry.channel) xml += fmt::format("<update:channel>{}</update:channel>\n", *entry.channel);
    xml += fmt::format("<description>{}</description>\n", xmlEscaped(entry.notes));
    xml += fmt::format("<enclosure url=\"{}\" length=\"{}\" type=\"application/x-tar\"", xmlEscaped(entry.url),
                       entry.length);
    // An empty signature drops the attribute altogether instead of writing an empty one.
    if (!entry.signature.empty()) xml += fmt::format(" update:signature=\"{}\"", entry.signature);
    xml += "/>\n</item>\n";
  }
  return xml + "</channel>\n</rss>\n";
}

void writeTarArchive(const std::filesystem::path& file, const std::vector<ArchiveEntry>& entries) {
  archive* writer = archive_write_new();
  archive_write_set_format_pax_restricted(writer);
  if (archive_write_open_filename(writer, file.c_str()) != ARCHIVE_OK) throw std::runtime_error("no archive");
  for (const ArchiveEntry& item : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, item.path.c_str());
    archive_entry_set_perm(entry, item.mode);
    switch (item.kind) {
      case ArchiveEntry::Kind::file:
        archive_entry_set_filetype(entry, AE_IFREG);
        // The tar header carries the size, so it must be set before the header is written; data
        // beyond it would not be stored.
        archive_entry_set_size(entry, static_cast<la_int64_t>(item.contents.size()));
        break;
      case ArchiveEntry::Kind::folder: archive_entry_set_filetype(entry, AE_IFDIR); break;
      case ArchiveEntry::Kind::symlink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, item.contents.c_str());
        break;
      case ArchiveEntry::Kind::hardlink:
        // The entry keeps the regular file type; setting a hard link target is what makes it a
        // link, and it carries no data.
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, item.contents.c_str());
        break;
      case ArchiveEntry::Kind::fifo: archive_entry_set_filetype(entry, AE_IFIFO); break;
      case ArchiveEntry::Kind::characterDevice:
        archive_entry_set_filetype(entry, AE_IFCHR);
        archive_entry_set_rdev(entry, makedev(1, 3));
        break;
    }
    archive_write_header(writer, entry);
    // For links, contents holds the target, which is already in the header, so only plain files
    // get a body.
    if (item.kind == ArchiveEntry::Kind::file) archive_write_data(writer, item.contents.data(), item.contents.size());
    archive_entry_free(entry);
  }
  // Closing writes the end of the archive, so the file is complete when this function returns.
  archive_write_close(writer);
  archive_write_free(writer);
}

// The doubled braces are literal braces to fmt, so version 0.2.0 and build 7 begin the JSON with
// {"version": "0.2.0", "build": 7. Its file list is written by hand and must be kept in step with
// the entries below. No entry exists for share or share/quellmar, so the unpacker has to create
// missing parents.
std::vector<ArchiveEntry> installTree(const std::string& version, std::uint64_t build) {
  return {
      {.path = "quellmar-install.json",
       .contents = fmt::format(R"({{"version": "{}", "build": {}, "files": ["bin/quellmar", "share/quellmar/notes.txt"]}})",
                               version, build)},
      {.path = "bin", .kind = ArchiveEntry::Kind::folder, .mode = 0755},
      {.path = "bin/quellmar", .contents = "#!/bin/sh\necho " + version + "\n", .mode = 0755},
      {.path = "share/quellmar/notes.txt", .contents = "build " + std::to_string(build)},
  };
}

UpdateServer::UpdateServer() {
  server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    httplib::Server::Handler route;
    {
      // The handler is copied out under the lock and run after its release, so a slow handler does
      // not block others and a handler may itself change routes.
      std::scoped_lock lock(mutex_);
      const auto found = routes_.find(request.path);
      if (found != routes_.end()) route = found->second;
    }
    if (route) {
      route(request, response);
    } else {
      response.status = 404;
    }
  });
  // The system picks a free port, and port_ is set before the thread starts, so url works as soon
  // as the constructor returns.
  port_ = server_.bind_to_any_port("127.0.0.1");
  // listen_after_bind blocks, hence the thread. The wait below it ensures that a test can send
  // requests at once.
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

UpdateServer::~UpdateServer() {
  // Stopping makes the listening call return; joining first would wait forever.
  server_.stop();
  thread_.join();
}

std::string UpdateServer::url(const std::string& path) const {
  return fmt::format("http://127.0.0.1:{}{}", port_, path);
}

void UpdateServer::serve(const std::string& path, std::string body, int status) {
  // The lambda owns the body, so it can answer any number of requests after the caller's string is
  // gone.
  handle(path, [body = std::move(body), status](const httplib::Request&, httplib::Response& response) {
    response.status = status;
    response.set_content(body, "application/octet-stream");
  });
}

void UpdateServer::handle(const std::string& path, httplib::Server::Handler handler) {
  std::scoped_lock lock(mutex_);
  // Setting a path again replaces its handler, and later requests see the new one.
  routes_[path] = std::move(handler);
}

}  // namespace quellmar::testing
