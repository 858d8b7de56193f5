#pragma once

#include "platform/concurrency/Clock.h"
#include "platform/pasteboard/Pasteboard.h"

#include <asio/awaitable.hpp>

#include <cstddef>
#include <optional>
#include <vector>

namespace quellmar::desktop {

// The general pasteboard's contents saved for one paste: per item, its data
// by type. Only a whole snapshot is any use: a paste that could not put back
// every type byte for byte would lose part of the user's clipboard. Never
// written anywhere.
struct PasteboardSnapshot {
  std::vector<platform::PasteboardItemData> items;

  // The most a capture spends reading, in time and bytes; the types after
  // that are misses.
  static constexpr std::chrono::milliseconds captureBudget{500};
  static constexpr std::size_t byteBudget = 64u << 20;

  friend bool operator==(const PasteboardSnapshot&, const PasteboardSnapshot&) = default;

  // Every type of every item; none when the owner did not list its types
  // or a type could not be read within the budgets (the misses logged).
  static asio::awaitable<std::optional<PasteboardSnapshot>> capture(platform::Pasteboard& pasteboard,
                                                                    platform::Clock& clock);

  struct CapturedItem {
    platform::PasteboardItemData data;
    std::size_t misses = 0;
  };
  // Saves item `index` with `types` within what is left of the budgets.
  static asio::awaitable<CapturedItem> captureItem(platform::Pasteboard& pasteboard, std::size_t index,
                                                   const std::vector<std::string>& types, platform::Clock& clock,
                                                   platform::Clock::Instant deadline, std::size_t& bytesLeft);

  // Replaces the pasteboard's contents with the snapshot (an empty one leaves
  // it empty).
  static asio::awaitable<bool> restore(platform::Pasteboard& pasteboard, PasteboardSnapshot snapshot);
};

}  // namespace quellmar::desktop
