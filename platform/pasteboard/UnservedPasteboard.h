#pragma once

#include "platform/pasteboard/Pasteboard.h"

namespace quellmar::platform {

// The pasteboard of a session where nothing may use the clipboard from the
// background (the session's capabilities say why): it never lists, reads or
// takes anything, so no paste goes ahead.
class UnservedPasteboard final : public Pasteboard {
 public:
  asio::awaitable<std::optional<std::vector<std::vector<std::string>>>> itemTypes() override { co_return std::nullopt; }
  asio::awaitable<std::optional<std::string>> read(std::size_t, std::string, std::size_t) override {
    co_return std::nullopt;
  }
  asio::awaitable<bool> write(std::vector<PasteboardItemData>) override { co_return false; }
  asio::awaitable<bool> writeString(std::u16string) override { co_return false; }
  bool stillHolds(std::u16string_view) override { return false; }
  asio::awaitable<bool> handOver() override { co_return false; }
};

}  // namespace quellmar::platform
