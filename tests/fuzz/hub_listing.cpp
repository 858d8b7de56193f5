// The hub's file listing of a revision: any answer is read or refused with a
// HubError, and reads as the whole parsed document says (the commit, then
// each entry's name once, in order), never naming a file outside the cache.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/hub/HubError.h"
#include "platform/hub/RevisionListing.h"
#include "platform/hub/SafeRelativePath.h"

using quellmar::platform::HubError;
using quellmar::platform::RevisionListing;

namespace {

// The files of the listing read from the whole document; none when it is refused.
std::optional<std::vector<std::string>> filesInDocument(std::string_view json) {
  const auto document = nlohmann::json::parse(json, nullptr, false);
  if (!document.is_object() || !document.contains("sha") || !document["sha"].is_string() ||
      !document.contains("siblings") || !document["siblings"].is_array() ||
      document["siblings"].size() > RevisionListing::maximumFiles)
    return std::nullopt;
  const auto commit = document["sha"].get<std::string>();
  if (commit.size() < 40 || commit.size() > 64 ||
      !std::ranges::all_of(commit, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
    return std::nullopt;
  std::vector<std::string> files;
  for (const auto& sibling : document["siblings"]) {
    if (!sibling.is_object() || !sibling.contains("rfilename") || !sibling["rfilename"].is_string()) return std::nullopt;
    const auto name = sibling["rfilename"].get<std::string>();
    if (!quellmar::platform::isSafeRelativePath(name)) return std::nullopt;
    if (std::ranges::find(files, name) == files.end()) files.push_back(name);
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view json(reinterpret_cast<const char*>(data), size);
  std::optional<std::vector<std::string>> files;
  try {
    files = RevisionListing::parse(json).files;
  } catch (const HubError&) {
  }
  if (files != filesInDocument(json)) __builtin_trap();
  return 0;
}
