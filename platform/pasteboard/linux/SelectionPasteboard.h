#pragma once

#include "platform/concurrency/MainThread.h"
#include "platform/concurrency/Resumption.h"
#include "platform/pasteboard/Pasteboard.h"
#include "platform/pasteboard/PlainTextItem.h"

#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quellmar::platform {

template <class T>
using SelectionAnswer = std::move_only_function<void(T)>;
// What runs on the selection's thread; it answers once.
template <class T>
using SelectionOperation = std::move_only_function<void(SelectionAnswer<T>)>;

// Asks `operation` of a selection on the thread that runs `context`, and
// resumes the caller on its own executor with the answer.
template <class T, class Context>
asio::awaitable<T> askOn(Context& context, SelectionOperation<T> operation) {
  co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(T)>(
      [&context, &operation](auto handler) {
        SelectionAnswer<T> answer = detail::resumption<T>(std::move(handler));
        asio::post(context, [operation = std::move(operation), answer = std::move(answer)]() mutable {
          operation(std::move(answer));
        });
      },
      asio::use_awaitable);
}

// The main thread's side of a clipboard served on a thread of its own by a
// Selection, which answers each call there: types(), read(type, maxBytes),
// own(contents, isString), handOver(), each with an answer function, ask()
// to run one, and holdsString() from any thread. The clipboard holds one
// item.
template <class Selection>
class SelectionPasteboard : public Pasteboard {
 public:
  ~SelectionPasteboard() override;

  asio::awaitable<std::optional<std::vector<std::vector<std::string>>>> itemTypes() override;
  asio::awaitable<std::optional<std::string>> read(std::size_t item, std::string type, std::size_t maxBytes) override;
  asio::awaitable<bool> write(std::vector<PasteboardItemData> items) override;
  asio::awaitable<bool> writeString(std::u16string text) override;
  bool stillHolds(std::u16string_view text) override;
  asio::awaitable<bool> handOver() override;

 protected:
  explicit SelectionPasteboard(std::unique_ptr<Selection> selection);

 private:
  std::unique_ptr<Selection> selection_;
  // Main thread only: the text of our last writeString.
  std::optional<std::u16string> written_;
};

// Defined out of the class, so that only the adapter that instantiates the
// template (explicitly, where its Selection is complete) compiles them.

template <class Selection>
SelectionPasteboard<Selection>::SelectionPasteboard(std::unique_ptr<Selection> selection)
    : selection_(std::move(selection)) {}

template <class Selection>
SelectionPasteboard<Selection>::~SelectionPasteboard() = default;

// Each operation is a named local before it is awaited: g++ 12 destroys a
// temporary's captures twice when it lives in a co_await expression.
template <class Selection>
asio::awaitable<std::optional<std::vector<std::vector<std::string>>>> SelectionPasteboard<Selection>::itemTypes() {
  assertMainThread();
  SelectionOperation<std::optional<std::vector<std::vector<std::string>>>> operation = [this](auto answer) {
    selection_->types(std::move(answer));
  };
  co_return co_await selection_->ask(std::move(operation));
}

template <class Selection>
asio::awaitable<std::optional<std::string>> SelectionPasteboard<Selection>::read(std::size_t item, std::string type,
                                                                                 std::size_t maxBytes) {
  assertMainThread();
  if (item != 0) co_return std::nullopt;
  SelectionOperation<std::optional<std::string>> operation = [this, type = std::move(type),
                                                              maxBytes](auto answer) mutable {
    selection_->read(std::move(type), maxBytes, std::move(answer));
  };
  co_return co_await selection_->ask(std::move(operation));
}

template <class Selection>
asio::awaitable<bool> SelectionPasteboard<Selection>::write(std::vector<PasteboardItemData> items) {
  assertMainThread();
  written_.reset();
  // Only the first item has a place on the clipboard.
  PasteboardItemData first = items.empty() ? PasteboardItemData{} : std::move(items.front());
  SelectionOperation<bool> operation = [this, first = std::move(first)](auto answer) mutable {
    selection_->own(std::move(first), false, std::move(answer));
  };
  co_return co_await selection_->ask(std::move(operation));
}

template <class Selection>
asio::awaitable<bool> SelectionPasteboard<Selection>::writeString(std::u16string text) {
  assertMainThread();
  written_.reset();
  SelectionOperation<bool> operation = [this, item = plainTextItem(text, {})](auto answer) mutable {
    selection_->own(std::move(item), true, std::move(answer));
  };
  const bool taken = co_await selection_->ask(std::move(operation));
  if (taken) written_ = std::move(text);
  co_return taken;
}

template <class Selection>
bool SelectionPasteboard<Selection>::stillHolds(std::u16string_view text) {
  assertMainThread();
  return selection_->holdsString() && written_ && *written_ == text;
}

template <class Selection>
asio::awaitable<bool> SelectionPasteboard<Selection>::handOver() {
  assertMainThread();
  SelectionOperation<bool> operation = [this](auto answer) { selection_->handOver(std::move(answer)); };
  co_return co_await selection_->ask(std::move(operation));
}

}  // namespace quellmar::platform
