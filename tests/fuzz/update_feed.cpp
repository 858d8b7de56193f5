// Update feeds (after their signature was checked): any content gives
// items or feedUnreadable, never a crash; the item chosen is the newest
// above the running build, and what is offered from it has a printable
// version and an archive of a known length at an allowed address.
#include <cstdint>
#include <string_view>

#include "platform/updates/UpdateAddress.h"
#include "platform/updates/linux/UpdateFeed.h"
#include "platform/updates/UpdateOffer.h"
#include "platform/updates/UpdateSelection.h"

using namespace quellmar::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto items = parseUpdateFeed(bytes);
  if (!items) {
    if (items.error() != UpdateError::feedUnreadable) __builtin_trap();
    return 0;
  }
  constexpr std::uint64_t running = 5;
  const UpdateItem* newest = newestUpdate(*items, running, {"beta"});
  for (const UpdateItem& item : *items) {
    const bool offered = item.build > running && (!item.channel || *item.channel == "beta");
    if (offered && (!newest || item.build > newest->build)) __builtin_trap();
  }
  if (!newest) return 0;
  if (newest->build <= running) __builtin_trap();
  const auto offer = UpdateOffer::from(*newest);
  if (!offer) {
    if (offer.error() != UpdateError::feedUnreadable && offer.error() != UpdateError::notVerified) __builtin_trap();
    return 0;
  }
  if (offer->displayVersion.empty()) __builtin_trap();
  for (const unsigned char c : offer->displayVersion)
    if (c < 0x20 || c == 0x7F) __builtin_trap();
  if (!isAllowedUpdateAddress(offer->archiveURL) || offer->archiveLength == 0 || offer->archiveSignature.empty())
    __builtin_trap();
  return 0;
}
