/*
 * Reads and owns the Wayland clipboard through the wlr data-control protocol. Opening connects and
 * fetches the first selection on the caller's thread, then hands the connection to a thread of its
 * own that runs the event loop. Operations and compositor events both run there, so the maps of
 * offers and sources need no lock; only holdsString_ is atomic for readers elsewhere. Another
 * application's data comes through a pipe, our own from memory. Once the connection fails, broken_
 * stays set and operations answer none or false.
 */
#include "platform/pasteboard/linux/DataControlPasteboard.h"

#include "platform/log/Logger.h"
#include "platform/util/linux/WaylandClient.h"

#include <wlr-data-control-unstable-v1-client.h>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/post.hpp>
#include <asio/read.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <thread>

namespace quellmar::platform {

namespace {

using namespace std::chrono_literals;

template <class T>
using Answer = SelectionAnswer<T>;
template <class T>
using Operation = SelectionOperation<T>;

using Offer = zwlr_data_control_offer_v1;
using Source = zwlr_data_control_source_v1;

// Given to each of the two round trips in connect(), not to both together.
constexpr auto connectLimit = 1s;
// The most a write waits for the compositor to confirm it took the
// clipboard: a compositor busy with a new client (KWin checks its
// executable) confirms late.
constexpr auto takenLimit = 1s;
// A reader that stops taking what we serve is dropped after this.
constexpr auto sendLifetime = 5s;
constexpr std::size_t readChunkBytes = 64 * 1024;

// Answers once: the first call wins, later ones are dropped.
template <class T>
struct OnceAnswer {
  Answer<T> answer;
  void operator()(T value) {
    // Emptied before the call, so a call made from within the answer is dropped too. receiveMore
    // also reads the empty member as the sign that a transfer is over.
    if (answer) std::exchange(answer, nullptr)(std::move(value));
  }
};

}  // namespace

// Everything here but ask() and holdsString() runs on the selection's own
// thread once open() has returned.
class DataControlSelection {
 public:
  static std::expected<std::unique_ptr<DataControlSelection>, std::string> open() {
    std::unique_ptr<DataControlSelection> selection(new DataControlSelection);
    // An empty string means success. After a failure no thread was started, and the destructor
    // only destroys what connect() had made.
    if (auto failed = selection->connect(); !failed.empty()) return std::unexpected(failed);
    selection->start();
    return selection;
  }

  ~DataControlSelection() {
    if (thread_.joinable()) {
      asio::post(io_, [this] {
        // The display owns this descriptor and closes it on disconnecting; without the release,
        // events_ would close it as well. It is done on the loop's thread, where the pending wait
        // belongs.
        events_.release();
        work_.reset();
        io_.stop();
      });
      thread_.join();
    }
    // These are plain pointers that no member frees, and they must go before display_ disconnects.
    // After the join no other thread touches the maps.
    for (auto& [source, _] : sources_) zwlr_data_control_source_v1_destroy(source);
    for (auto& [offer, _] : offers_) zwlr_data_control_offer_v1_destroy(offer);
  }

  // Runs `operation` on the selection's thread; it answers once, through
  // the function it is given.
  template <class T>
  asio::awaitable<T> ask(Operation<T> operation) {
    return askOn<T>(io_, std::move(operation));
  }

  bool holdsString() const { return holdsString_.load(); }

  // After the compositor has told of a selection set before the question:
  // another application's copy a moment ago is seen, not the one before it.
  void types(Answer<std::optional<std::vector<std::vector<std::string>>>> answer) {
    if (broken_) return answer(std::nullopt);
    // The flag is ignored: when the compositor does not confirm in time, the types known by then
    // are the answer.
    afterCompositor([this, answer = std::move(answer)](bool) mutable { currentTypes(std::move(answer)); });
  }

  void currentTypes(Answer<std::optional<std::vector<std::vector<std::string>>>> answer) {
    // Asked again, because the connection may have failed during the wait.
    if (broken_) return answer(std::nullopt);
    std::vector<std::string> types;
    if (owned_) {
      for (const auto& [type, _] : *sources_.at(owned_)) types.push_back(type);
    } else if (selection_) {
      types = offers_.at(selection_);
    }
    // An empty clipboard is a list without items; none is kept for a clipboard that could not be
    // asked.
    if (types.empty()) return answer(std::vector<std::vector<std::string>>{});
    answer(std::vector<std::vector<std::string>>{std::move(types)});
  }

  void read(std::string type, std::size_t maxBytes, Answer<std::optional<std::string>> answer) {
    if (broken_) return answer(std::nullopt);
    if (owned_) {
      // Our own data is answered from memory, with no pipe and no help from the compositor.
      const auto& data = *sources_.at(owned_);
      const auto found = data.find(type);
      if (found == data.end() || found->second.size() > maxBytes) return answer(std::nullopt);
      return answer(found->second);
    }
    const auto& offered = selection_ ? offers_.at(selection_) : std::vector<std::string>{};
    if (std::ranges::find(offered, type) == offered.end()) return answer(std::nullopt);
    std::array<int, 2> pipe{};
    if (pipe2(pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) return answer(std::nullopt);
    zwlr_data_control_offer_v1_receive(selection_, type.c_str(), pipe[1]);
    // The request keeps a duplicate of the write end. Were ours left open, the pipe would never
    // reach its end and each read would run into the deadline.
    close(pipe[1]);
    // Sends the request now; otherwise it could lie in the connection's buffer while the deadline
    // runs.
    flush();
    auto transfer = std::make_shared<Receiving>(io_, pipe[0], maxBytes, std::move(answer));
    transfer->deadline.expires_after(Pasteboard::typeTimeout);
    transfer->deadline.async_wait([transfer](std::error_code error) {
      if (error) return;
      transfer->answer(std::nullopt);
      // Closing aborts the read under way. Its handler then finds the answer spent and lets go of
      // the transfer.
      transfer->pipe.close();
    });
    receiveMore(std::move(transfer));
  }

  void own(PasteboardItemData contents, bool isString, Answer<bool> answer) {
    // Cleared before anything is sent, so the former string is not reported as held while the
    // change is on its way.
    holdsString_ = false;
    if (broken_) return answer(false);
    if (contents.empty()) {
      owned_ = nullptr;
      zwlr_data_control_device_v1_set_selection(device_.get(), nullptr);
      return afterCompositor([answer = std::move(answer)](bool answered) mutable { answer(answered); });
    }
    Source* source = zwlr_data_control_manager_v1_create_data_source(manager_.get());
    zwlr_data_control_source_v1_add_listener(source, &sourceListener, this);
    // The protocol wants every type offered before the source is set as the selection; a later
    // offer is an error.
    for (const auto& [type, _] : contents) zwlr_data_control_source_v1_offer(source, type.c_str());
    sources_.emplace(source, std::make_shared<const PasteboardItemData>(std::move(contents)));
    // The source replaced here stays in sources_ and can still serve readers until the compositor
    // cancels it.
    owned_ = source;
    zwlr_data_control_device_v1_set_selection(device_.get(), source);
    afterCompositor([this, source, isString, answer = std::move(answer)](bool answered) mutable {
      // A confirmation alone is not enough: if another application copied in the meantime,
      // sourceCancelled has already cleared owned_, and the write counts as not taken.
      const bool taken = answered && owned_ == source;
      if (taken) holdsString_ = isString;
      answer(taken);
    });
  }

  // Wayland has no hand-over: a clipboard manager copies each new
  // selection as it comes, or nothing keeps ours.
  void handOver(Answer<bool> answer) {
    if (owned_)
      Logger::app().info("The clipboard Quellmar holds goes when it quits, unless a clipboard manager copied it");
    answer(false);
  }

 private:
  // One read under way. The handlers of the pipe and of the deadline share it, so it lives until
  // both have finished.
  struct Receiving {
    Receiving(asio::io_context& io, int fd, std::size_t maxBytes, Answer<std::optional<std::string>> answer)
        : pipe(io, fd), deadline(io), maxBytes(maxBytes), answer{std::move(answer)} {}
    asio::posix::stream_descriptor pipe;
    asio::steady_timer deadline;
    std::size_t maxBytes;
    OnceAnswer<std::optional<std::string>> answer;
    std::string data;
    std::array<char, readChunkBytes> chunk{};
  };

  struct Sending {
    Sending(asio::io_context& io, int fd, std::shared_ptr<const PasteboardItemData> held, const std::string& bytes)
        : pipe(io, fd), lifetime(io), held(std::move(held)), bytes(bytes) {}
    asio::posix::stream_descriptor pipe;
    asio::steady_timer lifetime;
    // Keeps `bytes` alive after the source is replaced.
    std::shared_ptr<const PasteboardItemData> held;
    // Refers into the map that `held` shares, so nothing is copied for a reader.
    const std::string& bytes;
  };

  struct Waiting {
    Waiting(asio::io_context& io, wl_callback* callback, std::move_only_function<void(bool)> done)
        : callback(callback), deadline(io), done{std::move(done)} {}
    WaylandOwned<wl_callback, wl_callback_destroy> callback;
    asio::steady_timer deadline;
    OnceAnswer<bool> done;
  };

  // The work guard keeps the loop running while no operation is pending.
  DataControlSelection() : events_(io_), work_(io_.get_executor()) {}

  static void announced(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto& self = *static_cast<DataControlSelection*>(data);
    const std::string_view heard(interface);
    // A global's name of 0 means not announced yet, so the first seat announced is the one used.
    if (heard == zwlr_data_control_manager_v1_interface.name) self.managerGlobal_ = {name, version};
    else if (heard == wl_seat_interface.name && self.seatGlobal_.name == 0) self.seatGlobal_ = {name, version};
  }
  static void withdrawn(void*, wl_registry*, std::uint32_t) {}
  static constexpr wl_registry_listener registryListener{announced, withdrawn};

  static void offerIntroduced(void* data, zwlr_data_control_device_v1*, Offer* offer) {
    auto& self = *static_cast<DataControlSelection*>(data);
    self.offers_.emplace(offer, std::vector<std::string>{});
    // The type events follow right behind this one, so the listener must be attached before
    // returning.
    zwlr_data_control_offer_v1_add_listener(offer, &offerListener, data);
  }
  static void selectionChanged(void* data, zwlr_data_control_device_v1*, Offer* offer) {
    auto& self = *static_cast<DataControlSelection*>(data);
    // The offer before is of no use once replaced, and ours to destroy. A null `offer` means the
    // clipboard is now empty.
    if (self.selection_ && self.selection_ != offer) self.drop(self.selection_);
    self.selection_ = offer;
  }
  static void deviceFinished(void* data, zwlr_data_control_device_v1*) {
    static_cast<DataControlSelection*>(data)->fail("The compositor ended Quellmar's control of the clipboard");
  }
  // Only the clipboard is ours to use, never the primary selection.
  static void primaryChanged(void* data, zwlr_data_control_device_v1*, Offer* offer) {
    // offerIntroduced has entered this offer before its kind was known; dropping it keeps offers_
    // from growing with each primary selection.
    if (offer) static_cast<DataControlSelection*>(data)->drop(offer);
  }
  static constexpr zwlr_data_control_device_v1_listener deviceListener{offerIntroduced, selectionChanged,
                                                                       deviceFinished, primaryChanged};

  static void typeOffered(void* data, Offer* offer, const char* type) {
    auto& types = static_cast<DataControlSelection*>(data)->offers_[offer];
    if (std::ranges::find(types, type) == types.end()) types.emplace_back(type);
  }
  static constexpr zwlr_data_control_offer_v1_listener offerListener{typeOffered};

  static void sendAsked(void* data, Source* source, const char* type, std::int32_t fd) {
    static_cast<DataControlSelection*>(data)->serve(source, type, fd);
  }
  static void sourceCancelled(void* data, Source* source) {
    auto& self = *static_cast<DataControlSelection*>(data);
    // When own() replaces one of our sources, the old one is cancelled after owned_ already points
    // to the new one, whose state must then stay untouched.
    if (self.owned_ == source) {
      self.owned_ = nullptr;
      self.holdsString_ = false;
    }
    // A transfer still sending holds its own share of the data and goes on.
    self.sources_.erase(source);
    zwlr_data_control_source_v1_destroy(source);
  }
  static constexpr zwlr_data_control_source_v1_listener sourceListener{sendAsked, sourceCancelled};

  // On the opening thread: the globals, the seat's data device and its
  // first selection.
  std::string connect() {
    display_.reset(wl_display_connect(nullptr));
    if (!display_) return "There is no Wayland display to use the clipboard on";
    registry_.reset(wl_display_get_registry(display_.get()));
    wl_registry_add_listener(registry_.get(), &registryListener, this);
    // The first round trip brings the globals, which the checks below rely on; the second, after
    // the device is made, brings the current selection.
    if (!roundtrip(display_.get(), connectLimit)) return "The Wayland compositor did not answer";
    if (managerGlobal_.name == 0) return "The Wayland compositor offers no data control for the clipboard";
    if (seatGlobal_.name == 0) return "The Wayland compositor has no seat whose clipboard to use";
    // Version 2 added the primary selection event that deviceListener handles.
    manager_.reset(bindGlobal<zwlr_data_control_manager_v1>(registry_.get(), managerGlobal_,
                                                            zwlr_data_control_manager_v1_interface, 2));
    seat_.reset(bindGlobal<wl_seat>(registry_.get(), seatGlobal_, wl_seat_interface, 1));
    device_.reset(zwlr_data_control_manager_v1_get_data_device(manager_.get(), seat_.get()));
    zwlr_data_control_device_v1_add_listener(device_.get(), &deviceListener, this);
    if (!roundtrip(display_.get(), connectLimit)) return "The Wayland compositor did not show the clipboard";
    return {};
  }

  void start() {
    events_.assign(wl_display_get_fd(display_.get()));
    waitForEvents();
    thread_ = std::thread([this] {
      // A reader that closes its end early must not end the process.
      sigset_t pipeSignal;
      // Blocked for this thread alone, which does all the writing; a write to a closed pipe then
      // returns an error instead.
      sigemptyset(&pipeSignal);
      sigaddset(&pipeSignal, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
      io_.run();
    });
  }

  void fail(std::string_view why) {
    if (broken_) return;
    broken_ = true;
    owned_ = nullptr;
    holdsString_ = false;
    Logger::app().error("{}: {}", why, std::strerror(wl_display_get_error(display_.get())));
  }

  void flush() {
    // EAGAIN means the socket is full for now: the rest stays buffered and goes out with a later
    // flush.
    if (!broken_ && wl_display_flush(display_.get()) < 0 && errno != EAGAIN) fail("The clipboard's Wayland connection was lost");
  }

  void waitForEvents() {
    events_.async_wait(asio::posix::descriptor_base::wait_read, [this](std::error_code error) {
      // Returning without a new wait ends the event loop for good; there is no reconnecting.
      if (error || broken_) return;
      auto* display = display_.get();
      // Preparing to read is refused while events are still queued, so those are dispatched first.
      // Once it succeeds, the read below must follow.
      while (wl_display_prepare_read(display) != 0)
        if (wl_display_dispatch_pending(display) < 0) return fail("The clipboard's Wayland connection was lost");
      if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
        return fail("The clipboard's Wayland connection was lost");
      // The handlers just run may have made requests, such as destroying an offer, that still have
      // to be sent.
      flush();
      waitForEvents();
    });
  }

  // Tells `done` once the compositor has handled the requests so far
  // (true), or after takenLimit (false).
  void afterCompositor(std::move_only_function<void(bool)> done) {
    // The compositor answers a sync after all earlier requests, and events arrive in order, so
    // whatever it sent before the answer has been handled by then.
    auto waiting = std::make_shared<Waiting>(io_, wl_display_sync(display_.get()), std::move(done));
    static constexpr wl_callback_listener listener{[](void* data, wl_callback*, std::uint32_t) {
      (*static_cast<Waiting*>(data)).done(true);
    }};
    wl_callback_add_listener(waiting->callback.get(), &listener, waiting.get());
    flush();
    // Not cancelled when the answer comes early; the timer's own false is then dropped by
    // OnceAnswer.
    waiting->deadline.expires_after(takenLimit);
    // The wait, and with it the callback's data, lives until the timer ends;
    // a late answer then reaches a destroyed callback, which drops it.
    waiting->deadline.async_wait([waiting](std::error_code) { waiting->done(false); });
  }

  void drop(Offer* offer) {
    offers_.erase(offer);
    zwlr_data_control_offer_v1_destroy(offer);
    // Otherwise currentTypes and read would look up an offer that offers_ no longer has.
    if (selection_ == offer) selection_ = nullptr;
  }

  static void receiveMore(std::shared_ptr<Receiving> transfer) {
    transfer->pipe.async_read_some(asio::buffer(transfer->chunk), [transfer](std::error_code error, std::size_t read) {
      if (!transfer->answer.answer) return;
      if (error == asio::error::eof) {
        // Cancelling the deadline releases its hold on the transfer. Only the end of the pipe
        // makes the data complete, and an empty result is valid too.
        transfer->deadline.cancel();
        return transfer->answer(std::move(transfer->data));
      }
      // Checked before appending, so `data` stays within the limit. With maxBytes 100000, a chunk
      // of 65536 is kept, and a next one of 40000 makes 105536 and ends the read with none.
      if (error || transfer->data.size() + read > transfer->maxBytes) {
        transfer->deadline.cancel();
        return transfer->answer(std::nullopt);
      }
      transfer->data.append(transfer->chunk.data(), read);
      receiveMore(transfer);
    });
  }

  void serve(Source* source, const char* type, int fd) {
    const auto held = sources_.find(source);
    const auto found = held == sources_.end() ? nullptr : held->second;
    const auto bytes = found ? found->find(type) : PasteboardItemData::const_iterator{};
    // The descriptor is ours to close on every path; closing it unwritten gives the reader an
    // empty result instead of a wait. It is set non-blocking because one slow reader would
    // otherwise stall the whole thread.
    if (!found || bytes == found->end() || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
      close(fd);
      return;
    }
    auto sending = std::make_shared<Sending>(io_, fd, found, bytes->second);
    sending->lifetime.expires_after(sendLifetime);
    sending->lifetime.async_wait([sending](std::error_code error) {
      // Closing aborts the write, whose handler then releases the transfer.
      if (!error) sending->pipe.close();
    });
    asio::async_write(sending->pipe, asio::buffer(sending->bytes), [sending](std::error_code error, std::size_t) {
      // A reader gone early leaves a broken-pipe signal pending on this thread.
      if (error == asio::error::broken_pipe) {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        // A zero timeout takes the pending signal, or returns at once if there is none.
        const timespec now{};
        sigtimedwait(&pipeSignal, nullptr, &now);
      }
      // Lets go of the last hold on the transfer, which closes the pipe. The reader learns from
      // that close that the data is complete; without the cancel it would wait out sendLifetime.
      sending->lifetime.cancel();
    });
  }

  // Declared before the loop, so that the handlers the loop still holds at
  // the end (a callback among them) go while the connection is there.
  WaylandDisplayPtr display_;
  WaylandOwned<wl_registry, wl_registry_destroy> registry_;
  WaylandOwned<wl_seat, wl_seat_destroy> seat_;
  WaylandOwned<zwlr_data_control_manager_v1, zwlr_data_control_manager_v1_destroy> manager_;
  WaylandOwned<zwlr_data_control_device_v1, zwlr_data_control_device_v1_destroy> device_;
  WaylandGlobal managerGlobal_;
  WaylandGlobal seatGlobal_;
  asio::io_context io_;
  // Watches the display's own descriptor and does not own it, hence the release in the destructor.
  asio::posix::stream_descriptor events_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::thread thread_;
  bool broken_ = false;

  // Every offer the compositor introduced and not yet replaced, with its
  // types; the clipboard's among them.
  std::map<Offer*, std::vector<std::string>> offers_;
  // Null while the clipboard is empty; otherwise a key of offers_.
  Offer* selection_ = nullptr;
  // Our sources not yet cancelled, with what they serve; the one on the
  // clipboard now among them.
  std::map<Source*, std::shared_ptr<const PasteboardItemData>> sources_;
  // Null while we do not hold the clipboard; otherwise a key of sources_.
  Source* owned_ = nullptr;
  std::atomic<bool> holdsString_ = false;
};

// Instantiated here, where DataControlSelection is a complete type.
template class SelectionPasteboard<DataControlSelection>;

std::expected<std::unique_ptr<DataControlPasteboard>, std::string> DataControlPasteboard::create() {
  auto selection = DataControlSelection::open();
  if (!selection) return std::unexpected(selection.error());
  return std::unique_ptr<DataControlPasteboard>(new DataControlPasteboard(std::move(*selection)));
}

DataControlPasteboard::~DataControlPasteboard() = default;

}  // namespace quellmar::platform
