// The hub's file listing of a revision: any answer is read or refused with a
// HubError, and what is read never names a file outside the cache.
#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "platform/hub/HubError.h"
#include "platform/hub/RevisionListing.h"
#include "platform/hub/SafeRelativePath.h"

using quellmar::platform::HubError;
using quellmar::platform::RevisionListing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const auto listing = RevisionListing::parse({reinterpret_cast<const char*>(data), size});
    std::unordered_set<std::string_view> names;
    if (listing.files.size() > RevisionListing::maximumFiles) __builtin_trap();
    for (const auto& file : listing.files)
      if (!quellmar::platform::isSafeRelativePath(file) || !names.insert(file).second) __builtin_trap();
  } catch (const HubError&) {
  }
  return 0;
}
