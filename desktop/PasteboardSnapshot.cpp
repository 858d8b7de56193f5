/*
 * Saves the clipboard in memory before a paste and writes it back afterwards, whole or not at all.
 * The capture fixes one deadline and one byte allowance and passes both through each item in turn,
 * so what early items use is gone for later ones. One unread type anywhere discards the snapshot.
 */
#include "desktop/PasteboardSnapshot.h"

#include "platform/log/Logger.h"

namespace quellmar::desktop {

asio::awaitable<PasteboardSnapshot::CapturedItem> PasteboardSnapshot::captureItem(
    platform::Pasteboard& pasteboard, std::size_t index, const std::vector<std::string>& types,
    platform::Clock& clock, platform::Clock::Instant deadline, std::size_t& bytesLeft) {
  CapturedItem item;
  for (const auto& type : types) {
    // Counts on rather than leaving the loop, so the logged total includes the types never tried.
    // Time is checked only between reads.
    if (clock.now() >= deadline || bytesLeft == 0) {
      ++item.misses;
      continue;
    }
    auto data = co_await pasteboard.read(index, type, bytesLeft);
    if (!data) {
      ++item.misses;
      continue;
    }
    // Unsigned, so this relies on the read keeping to the limit it was given.
    bytesLeft -= data->size();
    item.data.insert_or_assign(type, std::move(*data));
  }
  co_return item;
}

asio::awaitable<std::optional<PasteboardSnapshot>> PasteboardSnapshot::capture(platform::Pasteboard& pasteboard,
                                                                               platform::Clock& clock) {
  const auto deadline = clock.now() + captureBudget;
  std::size_t bytesLeft = byteBudget;
  std::size_t misses = 0;
  PasteboardSnapshot snapshot;
  const auto items = co_await pasteboard.itemTypes();
  if (!items) {
    platform::Logger::app().info("The clipboard's owner did not list what it holds");
    co_return std::nullopt;
  }
  for (std::size_t index = 0; index < items->size(); ++index) {
    auto item = co_await captureItem(pasteboard, index, (*items)[index], clock, deadline, bytesLeft);
    misses += item.misses;
    snapshot.items.push_back(std::move(item.data));
  }
  // A clipboard with no items has no misses and yields an empty snapshot, not none.
  if (misses > 0) {
    platform::Logger::app().info("Could not preserve {} clipboard representations", misses);
    co_return std::nullopt;
  }
  co_return snapshot;
}

asio::awaitable<bool> PasteboardSnapshot::restore(platform::Pasteboard& pasteboard, PasteboardSnapshot snapshot) {
  return pasteboard.write(std::move(snapshot.items));
}

}  // namespace quellmar::desktop
