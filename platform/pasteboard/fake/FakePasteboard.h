#pragma once

#include "platform/pasteboard/Pasteboard.h"

#include <functional>
#include <set>

namespace quellmar::platform {

// An in-memory pasteboard. Types in `unreadable` have a name but no data;
// `silentOwner` lists no types at all; refuseWrites makes every write fail; onRead runs before each read (a test
// copies something there to play another application).
class FakePasteboard final : public Pasteboard {
 public:
  std::vector<PasteboardItemData> items;
  std::set<std::string> unreadable;
  bool silentOwner = false;
  bool refuseWrites = false;
  std::function<void(FakePasteboard&)> onWrite;
  std::vector<std::string> log;  // "types", "read <type>", "write <n>", "string <utf-8 text>", "hand over"

  // What another application's copy does: new contents, not ours.
  void copyFromAnotherApplication(std::vector<PasteboardItemData> contents);

  asio::awaitable<std::optional<std::vector<std::vector<std::string>>>> itemTypes() override;
  asio::awaitable<std::optional<std::string>> read(std::size_t item, std::string type, std::size_t maxBytes) override;
  asio::awaitable<bool> write(std::vector<PasteboardItemData> contents) override;
  asio::awaitable<bool> writeString(std::u16string text) override;
  bool stillHolds(std::u16string_view text) override;
  asio::awaitable<bool> handOver() override;

 private:
  std::optional<std::u16string> ours_;
};

}  // namespace quellmar::platform
