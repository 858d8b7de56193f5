/*
 * Turns the headers of a file's HEAD answer into the etag, size and storage kind that a download
 * needs. The linked headers take precedence over the plain ones, and the presence of x-linked-etag
 * marks a large file. Values that do not pass the checks throw, so a returned RemoteFile has an
 * etag usable as a file name.
 */
#include "platform/hub/RemoteFile.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/hub/HubError.h"

namespace quellmar::platform {
namespace {

// Names must be given in lower case, as the map holds them. The pointer lives as long as the map
// entry.
const std::string* header(const HttpHeaders& headers, std::string_view name) {
  const auto found = headers.find(name);
  return found == headers.end() ? nullptr : &found->second;
}

// The hub's etags are quoted and may be marked weak: W/"abc" is abc.
std::string normalizedEtag(std::string_view etag) {
  if (etag.starts_with("W/")) etag.remove_prefix(2);
  if (etag.size() >= 2 && etag.front() == '"' && etag.back() == '"') etag = etag.substr(1, etag.size() - 2);
  return std::string(etag);
}

// The etag becomes a file name under blobs/, so "/" and a leading "." are refused.
bool isEtagName(std::string_view etag) {
  return !etag.empty() && etag.size() <= 128 && etag.front() != '.' &&
         std::all_of(etag.begin(), etag.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                  c == '_' || c == '.';
         });
}

bool isSha256(std::string_view text) {
  return text.size() == 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<std::uint64_t> parsedSize(const std::string* text) {
  if (!text || text->empty()) return std::nullopt;
  std::uint64_t size = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), size);
  // The whole text must be digits: "12a" stops early and is refused, as is a number too large for
  // 64 bits.
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return size;
}

}  // namespace

RemoteFile RemoteFile::fromHeaders(const HttpHeaders& headers, std::string_view fileName) {
  const auto* linkedEtag = header(headers, "x-linked-etag");
  const auto* etag = linkedEtag ? linkedEtag : header(headers, "etag");
  if (!etag) throw HubError(HubErrorKind::missingMetadata, std::string(fileName) + " has no etag");
  RemoteFile file;
  file.etag = normalizedEtag(*etag);
  file.isLargeFile = linkedEtag != nullptr;
  if (!isEtagName(file.etag))
    throw HubError(HubErrorKind::unsafeName, std::string(fileName) + " has an etag that is no plain name");
  // A large file's etag doubles as its checksum, so it must be 64 lower-case hex digits.
  if (file.isLargeFile && !isSha256(file.etag))
    throw HubError(HubErrorKind::missingMetadata, std::string(fileName) + " has no SHA-256 to check against");

  const auto* linkedSize = header(headers, "x-linked-size");
  // An unreadable x-linked-size is an error; content-length is not tried in its place.
  const auto size = parsedSize(linkedSize ? linkedSize : header(headers, "content-length"));
  if (!size) throw HubError(HubErrorKind::missingMetadata, std::string(fileName) + " has no size");
  file.size = *size;
  return file;
}

}  // namespace quellmar::platform
