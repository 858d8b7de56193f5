/*
 * Drives many curl transfers from one thread: each turn of the loop fills free slots, lets curl
 * work, completes what ended and otherwise sleeps. An exception from complete() or a stop request
 * leaves the loop, and the destructors detach the transfers still running.
 */
#include "platform/hub/linux/TransferQueue.h"

#include <algorithm>
#include <new>
#include <set>

#include "platform/concurrency/Cancelled.h"

namespace quellmar::platform {
namespace {

constexpr int pollTimeout_ms = 1000;

// The easy handles inside a multi handle, taken out again on every exit.
class ActiveTransfers {
 public:
  explicit ActiveTransfers(CURLM* multi) : multi_(multi) {}
  ~ActiveTransfers() {
    for (CURL* easy : active_) curl_multi_remove_handle(multi_, easy);
  }
  ActiveTransfers(const ActiveTransfers&) = delete;
  ActiveTransfers& operator=(const ActiveTransfers&) = delete;

  void add(CURL* easy) {
    curl_multi_add_handle(multi_, easy);
    active_.insert(easy);
  }
  void remove(CURL* easy) {
    curl_multi_remove_handle(multi_, easy);
    active_.erase(easy);
  }
  std::size_t count() const { return active_.size(); }

 private:
  CURLM* multi_;
  std::set<CURL*> active_;
};

}  // namespace

void runTransfers(std::span<HttpExchange* const> exchanges, std::size_t maxAtOnce, const std::stop_token& stop) {
  MultiHandle multi(curl_multi_init());
  if (!multi) throw std::bad_alloc();
  // Runs on the thread that requests the stop; curl_multi_wakeup() may be called from another
  // thread and ends the poll early, so the loop sees the request.
  std::stop_callback wake(stop, [&multi] { curl_multi_wakeup(multi.get()); });
  // Declared after `multi`, so the easy handles are taken out before the multi handle is cleaned
  // up.
  ActiveTransfers active(multi.get());
  // With 0 no transfer would ever be added and the loop would return as if all were done.
  maxAtOnce = std::max<std::size_t>(maxAtOnce, 1);
  std::size_t next = 0;

  while (true) {
    if (stop.stop_requested()) throw Cancelled();
    while (active.count() < maxAtOnce && next < exchanges.size()) active.add(exchanges[next++]->handle());
    // The slots were just filled, so nothing active means that no exchange is left.
    if (active.count() == 0) return;

    int running = 0;
    curl_multi_perform(multi.get(), &running);
    bool ended = false;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      // Copied before the handle is removed, since that makes the message invalid.
      const CURLcode result = message->data.result;
      active.remove(easy);
      char* exchange = nullptr;
      curl_easy_getinfo(easy, CURLINFO_PRIVATE, &exchange);
      reinterpret_cast<HttpExchange*>(exchange)->complete(result);
      ended = true;
    }
    // A freed slot is filled at once; otherwise wait for sockets, a
    // timeout of curl's, or a stop request.
    if (!ended) curl_multi_poll(multi.get(), nullptr, 0, pollTimeout_ms, nullptr);
  }
}

}  // namespace quellmar::platform
