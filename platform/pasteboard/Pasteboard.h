#pragma once

#include <asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellmar::platform {

// One item's data by type ("text/plain;charset=utf-8", "image/png", ...).
using PasteboardItemData = std::map<std::string, std::string>;

// The general pasteboard: on X11 the CLIPBOARD selection (never PRIMARY),
// which holds one item whose types are the owner's targets less the meta
// ones (TARGETS, TIMESTAMP, MULTIPLE, SAVE_TARGETS). Called from the main
// thread; the X11 pasteboard owns the selection on a connection and thread
// of its own, so a busy main thread never stalls a paste.
class Pasteboard {
 public:
  // The most one type's data may take to arrive.
  static constexpr auto typeTimeout = std::chrono::milliseconds(200);

  Pasteboard() = default;
  Pasteboard(const Pasteboard&) = delete;
  Pasteboard& operator=(const Pasteboard&) = delete;
  virtual ~Pasteboard() = default;

  // The types of each item, in order; no items when the pasteboard is empty,
  // none when its owner does not list them within typeTimeout.
  virtual asio::awaitable<std::optional<std::vector<std::vector<std::string>>>> itemTypes() = 0;

  // The data of `type` of item `item`, when it arrives within typeTimeout and
  // holds at most `maxBytes`; else none.
  virtual asio::awaitable<std::optional<std::string>> read(std::size_t item, std::string type,
                                                           std::size_t maxBytes) = 0;

  // Replaces the contents with `items`, in order, in one step; no items
  // leaves the pasteboard empty (on X11: without an owner). Returns whether
  // the pasteboard took them.
  virtual asio::awaitable<bool> write(std::vector<PasteboardItemData> items) = 0;

  // Replaces the contents with `text` as a plain string.
  virtual asio::awaitable<bool> writeString(std::u16string text) = 0;

  // Whether the pasteboard still holds exactly what our last writeString put
  // there (nobody has copied anything since).
  virtual bool stillHolds(std::u16string_view text) = 0;

  // The most handOver waits for a clipboard manager.
  static constexpr auto handOverTimeout = std::chrono::seconds(1);

  // Before the process ends: gives what we hold to a clipboard manager, when
  // one runs, so that it outlives us; waits at most handOverTimeout for it.
  // True when a manager took it.
  virtual asio::awaitable<bool> handOver() = 0;
};

}  // namespace quellmar::platform
