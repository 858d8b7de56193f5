/*
 * Keeps the clipboard in memory and logs each pasteboard operation except stillHolds, so a test
 * can check their order. The coroutines finish without waiting. ours_ holds the last text written
 * by writeString, and every other change of contents through a method resets it.
 */
#include "platform/pasteboard/fake/FakePasteboard.h"

#include "platform/text/Utf.h"

#include <fmt/core.h>

namespace quellmar::platform {

namespace {
constexpr const char* plainText = "text/plain;charset=utf-8";
}

void FakePasteboard::copyFromAnotherApplication(std::vector<PasteboardItemData> contents) {
  items = std::move(contents);
  // Even a copy of the very same text makes stillHolds false from here on. The unreadable types
  // stay, unlike after a write.
  ours_.reset();
}

asio::awaitable<std::optional<std::vector<std::vector<std::string>>>> FakePasteboard::itemTypes() {
  log.push_back("types");
  if (silentOwner) co_return std::nullopt;
  std::vector<std::vector<std::string>> types;
  for (const auto& item : items) {
    auto& names = types.emplace_back();
    for (const auto& [type, data] : item) names.push_back(type);
    // Listed for each item, though read refuses them.
    for (const auto& type : unreadable) names.push_back(type);
  }
  co_return types;
}

asio::awaitable<std::optional<std::string>> FakePasteboard::read(std::size_t item, std::string type,
                                                                 std::size_t maxBytes) {
  log.push_back("read " + type);
  if (item >= items.size() || unreadable.contains(type)) co_return std::nullopt;
  auto found = items[item].find(type);
  if (found == items[item].end() || found->second.size() > maxBytes) co_return std::nullopt;
  co_return found->second;
}

asio::awaitable<bool> FakePasteboard::write(std::vector<PasteboardItemData> contents) {
  log.push_back(fmt::format("write {}", contents.size()));
  // A refused write is logged but leaves contents and ours_ as they were.
  if (refuseWrites) co_return false;
  items = std::move(contents);
  unreadable.clear();
  ours_.reset();
  co_return true;
}

asio::awaitable<bool> FakePasteboard::writeString(std::u16string text) {
  log.push_back("string " + text::toUtf8(text));
  if (refuseWrites) co_return false;
  items = {{{plainText, text::toUtf8(text)}}};
  unreadable.clear();
  ours_ = std::move(text);
  // Runs once the text is in place, so a hook that calls copyFromAnotherApplication plays a copy
  // made right after our write.
  if (onWrite) onWrite(*this);
  co_return true;
}

bool FakePasteboard::stillHolds(std::u16string_view text) { return ours_ && *ours_ == text; }

asio::awaitable<bool> FakePasteboard::handOver() {
  log.push_back("hand over");
  co_return false;
}

}  // namespace quellmar::platform
