/*
 * Reads and serves the X11 CLIPBOARD selection on a thread of its own, which runs one io_context
 * over one xcb connection. An operation passed to ask() is posted to that thread and queued, and
 * runs alone until it calls finished(). The ones that need another client arm a deadline and
 * return; the event loop then completes them through received() or propertyChanged(), which end in
 * endFetch, endClaim or endHandOver. Other clients' requests are served from the same loop, also
 * while an operation waits. State is kept to that thread without locks, save for the atomic that
 * holdsString() reads.
 */
#include "platform/pasteboard/linux/X11Pasteboard.h"

#include "platform/concurrency/Resumption.h"
#include "platform/log/Logger.h"
#include "platform/util/linux/X11Display.h"

#include <asio/async_result.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <unistd.h>

namespace quellmar::platform {

namespace {

using namespace std::chrono_literals;

template <class T>
using Answer = SelectionAnswer<T>;
template <class T>
using Operation = SelectionOperation<T>;

// Types every owner answers that say nothing about the contents.
constexpr std::array<std::string_view, 7> metaTargets{"TARGETS",         "TIMESTAMP",        "MULTIPLE", "SAVE_TARGETS",
                                                      "INSERT_SELECTION", "INSERT_PROPERTY", "DELETE"};

// Data above this goes out in INCR chunks of this size.
constexpr std::size_t chunkBytes = 256 * 1024;
// A reader that stops taking chunks is dropped after this.
constexpr auto transferLifetime = 5s;

bool isMeta(std::string_view name) { return std::ranges::find(metaTargets, name) != metaTargets.end(); }

}  // namespace

// Everything here but ask() and holdsString() runs on the selection's
// own thread.
class X11Selection {
 public:
  static std::expected<std::unique_ptr<X11Selection>, std::string> open() {
    auto display = openX11Display("use the clipboard");
    if (!display) return std::unexpected(display.error());
    // The constructor is private, which std::make_unique cannot call.
    return std::unique_ptr<X11Selection>(new X11Selection(std::move(*display)));
  }

  ~X11Selection() {
    // The shutdown is posted because the selection's thread may be using these objects. The
    // descriptor belongs to xcb, so it is released rather than closed by asio; the release also
    // cancels the pending wait, whose handler then returns on the error without arming another.
    asio::post(io_, [this] {
      events_.release();
      work_.reset();
      io_.stop();
    });
    thread_.join();
    // After the join no other thread uses the connection, so the window can be destroyed from
    // here.
    xcb_destroy_window(connection_.get(), window_);
    xcb_flush(connection_.get());
  }

  // Runs `operation` on the selection's thread after the ones before it;
  // it answers once, through the function it is given.
  template <class T>
  asio::awaitable<T> ask(Operation<T> operation) {
    co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(T)>(
        [this, &operation](auto handler) {
          // The handler becomes a plain function object, so the operation can keep it across
          // events and answer long after this posted call has returned.
          Answer<T> answer = detail::resumption<T>(std::move(handler));
          // Two steps: the post crosses to the selection's thread, and enqueue waits for the
          // operation before it to finish. With the post alone, a second read could start while
          // the first still waits for the owner, and both would use fetch_ and deadline_.
          asio::post(io_, [this, operation = std::move(operation), answer = std::move(answer)]() mutable {
            enqueue([this, operation = std::move(operation), answer = std::move(answer)]() mutable {
              operation(std::move(answer));
            });
          });
        },
        asio::use_awaitable);
  }

  bool holdsString() const { return holdsString_.load(); }

  // What we own is listed from memory. Otherwise the owner is asked for TARGETS, an array of
  // atoms, and the atoms are turned into names. No owner gives an empty list, while an owner that
  // fails to answer gives nullopt.
  void types(Answer<std::optional<std::vector<std::vector<std::string>>>> answer) {
    if (owning_) {
      std::vector<std::string> names;
      for (const auto& [type, _] : owned_) names.push_back(type);
      answer(std::vector<std::vector<std::string>>{std::move(names)});
      return finished();
    }
    if (!hasOwner()) {
      answer(std::vector<std::vector<std::string>>{});
      return finished();
    }
    // The limit of 64 KiB leaves room for 16384 atoms of 4 bytes. The callback does not call
    // finished(), since whoever invokes it does so right after.
    fetch(atoms_.targets, 64 * 1024, [this, answer = std::move(answer)](std::optional<std::string> data) mutable {
      if (!data) return answer(std::nullopt);
      std::vector<std::string> names;
      std::vector<xcb_get_atom_name_cookie_t> cookies;
      for (std::size_t offset = 0; offset + 4 <= data->size(); offset += 4) {
        xcb_atom_t atom = 0;
        std::memcpy(&atom, data->data() + offset, 4);
        // All the name requests go out before the first reply is awaited, so a long list costs
        // about one round trip instead of one for each type.
        cookies.push_back(xcb_get_atom_name(connection_.get(), atom));
      }
      for (const auto cookie : cookies) {
        XcbPtr<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(connection_.get(), cookie, nullptr));
        if (!reply) continue;
        std::string name(xcb_get_atom_name_name(reply.get()),
                         static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
        // An owner offering TARGETS, TIMESTAMP and UTF8_STRING gives one item with just
        // UTF8_STRING. With nothing but meta targets there is no item at all, rather than an item
        // without types.
        if (!isMeta(name) && std::ranges::find(names, name) == names.end()) names.push_back(std::move(name));
      }
      if (names.empty()) answer(std::vector<std::vector<std::string>>{});
      else answer(std::vector<std::vector<std::string>>{std::move(names)});
    });
  }

  void read(std::string type, std::size_t maxBytes, Answer<std::optional<std::string>> answer) {
    if (owning_) {
      // Our own contents obey the same limit as a foreign owner's: data larger than maxBytes gives
      // nullopt, not a cut string.
      const auto found = owned_.find(type);
      if (found == owned_.end() || found->second.size() > maxBytes) answer(std::nullopt);
      else answer(found->second);
      return finished();
    }
    fetch(atom(type), maxBytes, std::move(answer));
  }

  // Asks the clipboard manager to save every type we own.
  void handOver(Answer<bool> answer) {
    XcbPtr<xcb_get_selection_owner_reply_t> manager(xcb_get_selection_owner_reply(
        connection_.get(), xcb_get_selection_owner(connection_.get(), atoms_.clipboardManager), nullptr));
    if (!owning_ || !manager || manager->owner == XCB_WINDOW_NONE) {
      if (owning_) Logger::app().info("No clipboard manager runs: the clipboard Quellmar holds goes when it quits");
      answer(false);
      return finished();
    }
    std::vector<xcb_atom_t> targets;
    for (const auto& [type, _] : owned_) targets.push_back(atom(type));
    // The list of types must be on our window before the conversion is requested, because the
    // manager reads it from there. It then fetches each type through serve(), so this operation
    // only returns to the event loop and waits for the notice in received().
    xcb_change_property(connection_.get(), XCB_PROP_MODE_REPLACE, window_, atoms_.saveTargetsProperty,
                        XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(targets.size()), targets.data());
    xcb_convert_selection(connection_.get(), window_, atoms_.clipboardManager, atoms_.saveTargets,
                          atoms_.saveTargetsProperty, ownedSince_);
    handOver_ = std::move(answer);
    armDeadline(Pasteboard::handOverTimeout, [this] {
      if (!handOver_) return;
      Logger::app().info("The clipboard manager did not take the clipboard in time");
      endHandOver(false);
    });
    drain();
  }

  // Claims the clipboard in two stages: this one provokes an event that carries the server's time,
  // and claimAt() claims with that time. Until the claim succeeds, contents we already own stay in
  // owned_ and are still served. Empty contents clear the clipboard at once, whoever owns it.
  void own(PasteboardItemData contents, bool isString, Answer<bool> answer) {
    // Cleared before anything else, so the main thread does not take the old string for current
    // while the claim is under way, or after it failed.
    holdsString_ = false;
    if (contents.empty()) {
      xcb_set_selection_owner(connection_.get(), XCB_WINDOW_NONE, atoms_.clipboard, XCB_CURRENT_TIME);
      xcb_flush(connection_.get());
      owning_ = false;
      owned_.clear();
      answer(true);
      return finished();
    }
    // The server's time for the claim, from a change of our own property.
    xcb_change_property(connection_.get(), XCB_PROP_MODE_APPEND, window_, atoms_.timestampProperty, XCB_ATOM_STRING,
                        8, 0, nullptr);
    xcb_flush(connection_.get());
    claim_ = Claim{std::move(contents), isString, std::move(answer)};
    armDeadline(Pasteboard::typeTimeout, [this] {
      if (claim_) endClaim(false);
    });
    drain();
  }

 private:
  struct Atoms {
    xcb_atom_t clipboard, targets, timestamp, incr, timestampProperty, clipboardManager, saveTargets,
        saveTargetsProperty;
  };
  // The read under way. When the owner answers with type INCR, incremental becomes true and data
  // gathers the chunks; a plain answer goes straight to endFetch without passing through data.
  struct Fetch {
    xcb_atom_t target;
    xcb_atom_t property;
    std::size_t maxBytes;
    std::string data;
    bool incremental = false;
    Answer<std::optional<std::string>> answer;
  };
  // Contents waiting for the server's time; claimAt() moves them to owned_ once the server
  // confirms us as owner.
  struct Claim {
    PasteboardItemData contents;
    bool isString;
    Answer<bool> answer;
  };
  // One INCR transfer of what we own to a reader.
  struct Transfer {
    xcb_window_t requestor;
    xcb_atom_t property;
    xcb_atom_t type;
    // A copy, so the transfer can go on after the clipboard has changed hands or contents.
    std::string data;
    std::size_t sent = 0;
    std::chrono::steady_clock::time_point started;
  };

  explicit X11Selection(X11Display display)
      : connection_(std::move(display.connection)), events_(io_), deadline_(io_), work_(io_.get_executor()) {
    auto* c = connection_.get();
    window_ = xcb_generate_id(c);
    // Property changes on our own window carry both the timestamp for a claim and the arrival of
    // INCR chunks; without this mask neither would be reported.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, display.root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    // The order must match the declaration of Atoms, since the fields are filled by position.
    atoms_ = {internAtom(c, "CLIPBOARD"),         internAtom(c, "TARGETS"),
              internAtom(c, "TIMESTAMP"),         internAtom(c, "INCR"),
              internAtom(c, "QUELLMAR_TIMESTAMP"), internAtom(c, "CLIPBOARD_MANAGER"),
              internAtom(c, "SAVE_TARGETS"),      internAtom(c, "QUELLMAR_SAVE_TARGETS")};
    xcb_flush(c);
    events_.assign(xcb_get_file_descriptor(c));
    waitForEvents();
    // Started last, when the window, the atoms and the first wait are in place, because from here
    // on they belong to the new thread.
    thread_ = std::thread([this] { io_.run(); });
  }

  // Ends the running operation with `expire` unless it ends first; a
  // deadline that fired as it ended never reaches the next one.
  void armDeadline(std::chrono::milliseconds after, std::move_only_function<void()> expire) {
    deadline_.expires_after(after);
    deadline_.async_wait([this, operation = operations_, expire = std::move(expire)](std::error_code error) mutable {
      // Cancelling cannot recall a handler that is already queued without an error. If operation 7
      // ends just then and the next begins, operations_ is 8 and the old handler does nothing. If
      // nothing new has begun the numbers still match, which is why the expire functions also
      // check that their fetch, claim or hand-over exists.
      if (!error && operation == operations_) expire();
    });
  }

  void enqueue(std::move_only_function<void()> operation) {
    queue_.push_back(std::move(operation));
    if (!busy_) runNext();
  }

  void runNext() {
    if (queue_.empty()) return;
    // Set before the call, since an operation may finish within it: finished() clears the flag,
    // and setting it afterwards would leave the queue stuck.
    busy_ = true;
    ++operations_;
    auto operation = std::move(queue_.front());
    queue_.pop_front();
    operation();
  }

  // Replies read since the last wait may have queued events inside xcb,
  // where the descriptor no longer tells of them.
  void finished() {
    busy_ = false;
    // Posted, so the next operation starts only after the current handler has unwound, such as a
    // drain() in the middle of its events. An operation enqueued in between may start first, hence
    // the second look at busy_.
    asio::post(io_, [this] {
      drain();
      if (!busy_) runNext();
    });
  }

  // Atoms keep their meaning as long as the server runs, so entries are not expired. nameOf()
  // fills and searches the same map in the other direction.
  xcb_atom_t atom(const std::string& name) {
    auto found = atomsByName_.find(name);
    if (found == atomsByName_.end()) found = atomsByName_.emplace(name, internAtom(connection_.get(), name)).first;
    return found->second;
  }

  std::optional<std::string> nameOf(xcb_atom_t atom) {
    for (const auto& [name, known] : atomsByName_)
      if (known == atom) return name;
    XcbPtr<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(connection_.get(), xcb_get_atom_name(connection_.get(), atom), nullptr));
    if (!reply) return std::nullopt;
    std::string name(xcb_get_atom_name_name(reply.get()),
                     static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
    atomsByName_.emplace(name, atom);
    return name;
  }

  // A wait covers one readiness only, so it is armed again after each drain. After a lost
  // connection it is not, because the descriptor could stay readable and keep the thread spinning.
  void waitForEvents() {
    events_.async_wait(asio::posix::descriptor_base::wait_read, [this](std::error_code error) {
      if (error) return;
      drain();
      if (xcb_connection_has_error(connection_.get())) {
        Logger::app().error("The clipboard's X11 connection was lost");
        return;
      }
      waitForEvents();
    });
  }

  void drain() {
    // xcb hands over events allocated with malloc, which we must free. The flush after the loop
    // sends what the handlers wrote, including the notices from serve(), which does not flush
    // itself.
    while (auto* event = xcb_poll_for_event(connection_.get())) {
      handle(*event);
      std::free(event);
    }
    xcb_flush(connection_.get());
  }

  void handle(const xcb_generic_event_t& event) {
    // The top bit marks events that a client sent with SendEvent, as selection owners do with
    // SelectionNotify; it is masked so that these match too.
    switch (event.response_type & 0x7F) {
      case XCB_SELECTION_REQUEST: serve(reinterpret_cast<const xcb_selection_request_event_t&>(event)); break;
      case XCB_SELECTION_CLEAR: {
        const auto& clear = reinterpret_cast<const xcb_selection_clear_event_t&>(event);
        if (clear.selection == atoms_.clipboard && clear.owner == window_) {
          // Another client took the clipboard. Dropping the contents makes later calls of types()
          // and read() ask the new owner.
          owning_ = false;
          owned_.clear();
          holdsString_ = false;
        }
        break;
      }
      case XCB_SELECTION_NOTIFY: received(reinterpret_cast<const xcb_selection_notify_event_t&>(event)); break;
      case XCB_PROPERTY_NOTIFY: propertyChanged(reinterpret_cast<const xcb_property_notify_event_t&>(event)); break;
      default: break;
    }
  }

  bool hasOwner() {
    XcbPtr<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        connection_.get(), xcb_get_selection_owner(connection_.get(), atoms_.clipboard), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
  }

  // Asks the owner for `target`, bounded by the type timeout and maxBytes.
  void fetch(xcb_atom_t target, std::size_t maxBytes, Answer<std::optional<std::string>> answer) {
    if (target == XCB_ATOM_NONE || !hasOwner()) {
      answer(std::nullopt);
      return finished();
    }
    const auto property = freeTransferProperty();
    // Removes anything left in the property, so that what is read later comes from this request.
    xcb_delete_property(connection_.get(), window_, property);
    xcb_convert_selection(connection_.get(), window_, atoms_.clipboard, target, property, XCB_CURRENT_TIME);
    fetch_ = Fetch{target, property, maxBytes, {}, false, std::move(answer)};
    // Armed once for the whole fetch: the chunks of an INCR transfer share this time and do not
    // renew it.
    armDeadline(Pasteboard::typeTimeout, [this] {
      if (fetch_) endFetch(std::nullopt, false);
    });
    drain();
  }

  // A property no INCR transfer is still being drained into.
  xcb_atom_t freeTransferProperty() {
    // Usually the first property serves every fetch. If QUELLMAR_SELECTION_0 is still draining,
    // QUELLMAR_SELECTION_1 is made, and late chunks of the old transfer cannot mix with the new
    // data.
    for (const auto property : transferProperties_)
      if (!draining_.contains(property)) return property;
    const auto name = "QUELLMAR_SELECTION_" + std::to_string(transferProperties_.size());
    return transferProperties_.emplace_back(internAtom(connection_.get(), name));
  }

  // `answered` is false when the owner has not answered yet.
  void endFetch(std::optional<std::string> data, bool answered = true) {
    deadline_.cancel();
    auto answer = std::move(fetch_->answer);
    const auto property = fetch_->property;
    // An owner whose INCR transfer we give up on (or whose late answer
    // starts one) waits for its chunks to be taken, serving no one else
    // meanwhile: the rest is taken and dropped.
    if (!data && (fetch_->incremental || !answered)) draining_.insert(property);
    // The answer, the property and the data were moved or copied out before, so the fetch can be
    // cleared ahead of the answer. Deleting the property then also asks an abandoned INCR sender
    // for its next chunk, which dropChunk() takes.
    fetch_.reset();
    xcb_delete_property(connection_.get(), window_, property);
    xcb_flush(connection_.get());
    answer(std::move(data));
    finished();
  }

  // Takes our transfer property (deleting it, which asks an INCR sender
  // for more); none when it is missing or larger than `maxBytes`.
  std::optional<std::string> takeProperty(std::size_t maxBytes, xcb_atom_t& type) {
    // The length is counted in units of 4 bytes, with one more than needed to notice an excess.
    // For maxBytes 10 it asks for 3 units, or 12 bytes: a property of 11 bytes arrives whole and
    // fails the length check, one of 13 leaves bytes_after at 1. The server deletes the property
    // only when nothing is left after what it returned.
    const auto units = static_cast<std::uint32_t>(std::min<std::size_t>(maxBytes / 4 + 1, UINT32_MAX / 4));
    XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_.get(),
        xcb_get_property(connection_.get(), 1, window_, fetch_->property, XCB_GET_PROPERTY_TYPE_ANY, 0, units),
        nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
    if (reply->bytes_after > 0 || length > maxBytes) return std::nullopt;
    type = reply->type;
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
  }

  void endHandOver(bool taken) {
    deadline_.cancel();
    auto answer = std::move(*handOver_);
    handOver_.reset();
    xcb_delete_property(connection_.get(), window_, atoms_.saveTargetsProperty);
    xcb_flush(connection_.get());
    if (taken) Logger::app().info("Handed the clipboard to the clipboard manager");
    answer(taken);
    finished();
  }

  void received(const xcb_selection_notify_event_t& notice) {
    // A notice without a property means the manager refused or failed.
    if (handOver_ && notice.requestor == window_ && notice.selection == atoms_.clipboardManager)
      return endHandOver(notice.property != XCB_ATOM_NONE);
    if (!fetch_ || notice.requestor != window_ || notice.selection != atoms_.clipboard ||
        notice.target != fetch_->target)
      return;
    if (notice.property == XCB_ATOM_NONE) return endFetch(std::nullopt);
    xcb_atom_t type = XCB_ATOM_NONE;
    auto data = takeProperty(fetch_->maxBytes, type);
    if (!data) return endFetch(std::nullopt);
    // The property held only a size hint, which is not used. Taking it has deleted it, and that
    // tells the owner to write the first chunk.
    if (type == atoms_.incr) {
      fetch_->incremental = true;
      xcb_flush(connection_.get());
      return;
    }
    endFetch(std::move(data));
  }

  void propertyChanged(const xcb_property_notify_event_t& change) {
    if (change.window == window_) {
      if (change.atom == atoms_.timestampProperty && claim_) return claimAt(change.time);
      // Only new values count here, as our own deletions are reported for the same window and
      // property.
      if (change.state == XCB_PROPERTY_NEW_VALUE && draining_.contains(change.atom)) return dropChunk(change.atom);
      if (fetch_ && change.atom == fetch_->property && change.state == XCB_PROPERTY_NEW_VALUE && fetch_->incremental) {
        xcb_atom_t type = XCB_ATOM_NONE;
        // The limit is for the sum of the chunks: with maxBytes 1000 and 900 bytes gathered, a
        // chunk of 101 bytes ends the fetch with nullopt. With no room left, the empty chunk that
        // ends the transfer still fits.
        auto chunk = takeProperty(fetch_->maxBytes - fetch_->data.size(), type);
        if (!chunk) return endFetch(std::nullopt);
        if (chunk->empty()) return endFetch(std::move(fetch_->data));
        fetch_->data += *chunk;
      }
      return;
    }
    // Another window's property, watched since serve() began an INCR transfer to it: its deletion
    // means the reader wants more.
    if (change.state == XCB_PROPERTY_DELETE) sendNextChunk(change.window, change.atom);
  }

  // Takes what lands in a property given up on: a late answer, the chunks
  // of a transfer (its empty last one ends it). The notice may be older than
  // what the property holds now, or than our deletion of it.
  void dropChunk(xcb_atom_t property) {
    // Asks for no bytes and no deletion, so bytes_after is the full size and the chunk itself is
    // not copied over. Type none means the property is already gone.
    XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_.get(), xcb_get_property(connection_.get(), 0, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
        nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE) return;
    if (reply->bytes_after == 0) draining_.erase(property);
    xcb_delete_property(connection_.get(), window_, property);
  }

  void claimAt(xcb_timestamp_t time) {
    xcb_set_selection_owner(connection_.get(), window_, atoms_.clipboard, time);
    // Setting the owner has no reply, and the server ignores a claim older than the current
    // owner's, so asking who owns the selection is the way to learn the outcome.
    XcbPtr<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        connection_.get(), xcb_get_selection_owner(connection_.get(), atoms_.clipboard), nullptr));
    if (!owner || owner->owner != window_) return endClaim(false);
    owned_ = std::move(claim_->contents);
    owning_ = true;
    ownedSince_ = time;
    holdsString_ = claim_->isString;
    endClaim(true);
  }

  void endClaim(bool taken) {
    deadline_.cancel();
    auto answer = std::move(claim_->answer);
    claim_.reset();
    answer(taken);
    finished();
  }

  // Answers one request: the data goes into a property of the requestor's window, then a notice
  // says where it is. A type we do not have, or a request while we own nothing, gets a notice
  // without a property, so the reader need not wait for its own timeout.
  void serve(const xcb_selection_request_event_t& request) {
    // Old clients may leave the property out; the convention is then to use the target's atom as
    // the property.
    const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
    bool served = false;
    if (owning_ && request.selection == atoms_.clipboard) {
      auto* c = connection_.get();
      if (request.target == atoms_.targets) {
        std::vector<xcb_atom_t> targets{atoms_.targets, atoms_.timestamp};
        for (const auto& [type, _] : owned_) targets.push_back(atom(type));
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(targets.size()), targets.data());
        served = true;
      } else if (request.target == atoms_.timestamp) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_INTEGER, 32, 1,
                            &ownedSince_);
        served = true;
      } else if (const auto name = nameOf(request.target)) {
        if (const auto found = owned_.find(*name); found != owned_.end()) {
          served = true;
          const auto& data = found->second;
          // Exactly 262144 bytes still go out whole; one byte more starts an INCR transfer.
          if (data.size() <= chunkBytes) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                                static_cast<std::uint32_t>(data.size()), data.data());
          } else {
            const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            // Property events must be selected on the reader's window before the INCR property is
            // written, or its deletion, which starts the first chunk, could be missed.
            xcb_change_window_attributes(c, request.requestor, XCB_CW_EVENT_MASK, &mask);
            const auto size = static_cast<std::uint32_t>(std::min<std::size_t>(data.size(), UINT32_MAX));
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, atoms_.incr, 32, 1, &size);
            dropStaleTransfers();
            transfers_.push_back({request.requestor, property, request.target, data, 0, std::chrono::steady_clock::now()});
          }
        }
      }
    }
    // Sent after the property is written, because the reader looks there as soon as the notice
    // arrives.
    xcb_selection_notify_event_t notice{};
    notice.response_type = XCB_SELECTION_NOTIFY;
    notice.time = request.time;
    notice.requestor = request.requestor;
    notice.selection = request.selection;
    notice.target = request.target;
    notice.property = served ? property : xcb_atom_t{XCB_ATOM_NONE};
    // The request carries 32 bytes, more than the event's own fields.
    std::array<char, 32> event{};
    std::memcpy(event.data(), &notice, sizeof notice);
    xcb_send_event(connection_.get(), 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, event.data());
  }

  void dropStaleTransfers() {
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(transfers_, [now](const Transfer& transfer) { return now - transfer.started > transferLifetime; });
  }

  // The reader took the last chunk: the next one, or the empty one that
  // ends the transfer.
  void sendNextChunk(xcb_window_t requestor, xcb_atom_t property) {
    const auto transfer = std::ranges::find_if(transfers_, [&](const Transfer& candidate) {
      return candidate.requestor == requestor && candidate.property == property;
    });
    if (transfer == transfers_.end()) return;
    // 600 KiB go out as 262144, 262144 and 90112 bytes, then 0. The empty chunk must be written
    // too, as it is what tells the reader that the data is complete; only then is the transfer
    // forgotten.
    const auto size = std::min(chunkBytes, transfer->data.size() - transfer->sent);
    xcb_change_property(connection_.get(), XCB_PROP_MODE_REPLACE, requestor, property, transfer->type, 8,
                        static_cast<std::uint32_t>(size), transfer->data.data() + transfer->sent);
    transfer->sent += size;
    if (size == 0) transfers_.erase(transfer);
  }

  // Declared first and so destroyed last, after the descriptor, the timer and the work guard that
  // refer to it.
  asio::io_context io_;
  XcbConnectionPtr connection_;
  xcb_window_t window_ = XCB_WINDOW_NONE;
  Atoms atoms_{};
  asio::posix::stream_descriptor events_;
  // One timer is enough, because only one operation runs at a time.
  asio::steady_timer deadline_;
  // Keeps run() from returning when no handler is pending, so later operations still find a
  // running thread.
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::thread thread_;

  std::deque<std::move_only_function<void()>> queue_;
  bool busy_ = false;
  std::uint64_t operations_ = 0;
  // At most one of the fetch, the claim and the hand-over is set, and only while busy_ is true.
  // Transfers to readers are independent of them and several may be open.
  std::optional<Fetch> fetch_;
  std::optional<Claim> claim_;
  std::optional<Answer<bool>> handOver_;
  std::vector<Transfer> transfers_;
  // Where fetches put their data, and those still taking an abandoned
  // transfer's chunks.
  std::vector<xcb_atom_t> transferProperties_;
  std::set<xcb_atom_t> draining_;
  std::map<std::string, xcb_atom_t> atomsByName_;

  bool owning_ = false;
  PasteboardItemData owned_;
  xcb_timestamp_t ownedSince_ = XCB_CURRENT_TIME;
  // Atomic because the main thread reads it through holdsString() while this thread changes it.
  std::atomic<bool> holdsString_ = false;
};

template class SelectionPasteboard<X11Selection>;

std::expected<std::unique_ptr<X11Pasteboard>, std::string> X11Pasteboard::create() {
  auto selection = X11Selection::open();
  // The description from opening the display is passed on unchanged.
  if (!selection) return std::unexpected(selection.error());
  return std::unique_ptr<X11Pasteboard>(new X11Pasteboard(std::move(*selection)));
}

X11Pasteboard::~X11Pasteboard() = default;

}  // namespace quellmar::platform
