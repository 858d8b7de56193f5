#include "platform/hub/RevisionListing.h"

#include <fmt/core.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "platform/hub/HubError.h"
#include "platform/hub/SafeRelativePath.h"

namespace quellmar::platform {
namespace {

bool isCommitHash(std::string_view text) {
  return text.size() >= 40 && text.size() <= 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A printable form of a hostile name for an error text.
std::string printable(std::string_view name) {
  std::string out;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F)
      out += fmt::format("\\x{:02x}", c);
    else
      out += static_cast<char>(c);
  }
  return "\"" + out + "\"";
}

}  // namespace

RevisionListing RevisionListing::parse(std::string_view json) {
  const auto document = nlohmann::json::parse(json, nullptr, false);
  if (document.is_discarded() || !document.is_object())
    throw HubError(HubErrorKind::invalidListing, "the file listing is not a JSON object");
  const auto sha = document.find("sha");
  const auto siblings = document.find("siblings");
  if (sha == document.end() || !sha->is_string())
    throw HubError(HubErrorKind::invalidListing, "the file listing names no commit");
  if (siblings == document.end() || !siblings->is_array())
    throw HubError(HubErrorKind::invalidListing, "the file listing has no file list");

  if (siblings->size() > maximumFiles)
    throw HubError(HubErrorKind::invalidListing,
                   fmt::format("the file listing names more than {} files", maximumFiles));

  RevisionListing listing;
  listing.commit = sha->get<std::string>();
  if (!isCommitHash(listing.commit))
    throw HubError(HubErrorKind::unsafeName, "the listing's commit " + printable(listing.commit) + " is no commit hash");
  // Views into the document, which outlives the loop.
  std::unordered_set<std::string_view> seen;
  seen.reserve(siblings->size());
  for (const auto& sibling : *siblings) {
    const auto name = sibling.is_object() ? sibling.find("rfilename") : sibling.end();
    if (!sibling.is_object() || name == sibling.end() || !name->is_string())
      throw HubError(HubErrorKind::invalidListing, "a file entry has no name");
    const std::string& file = name->get_ref<const std::string&>();
    if (!isSafeRelativePath(file)) throw HubError(HubErrorKind::unsafeName, "refused the file name " + printable(file));
    if (seen.insert(file).second) listing.files.push_back(file);
  }
  return listing;
}

}  // namespace quellmar::platform
