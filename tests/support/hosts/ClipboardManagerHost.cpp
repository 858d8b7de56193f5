// A clipboard manager as desktops run one, for the desktop tests: it owns
// CLIPBOARD_MANAGER, saves every type of the clipboard when its owner asks
// with SAVE_TARGETS (the freedesktop protocol), then owns CLIPBOARD itself
// and serves what it saved. Prints "ready" once it is the manager.
#include <xcb/xcb.h>

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// xcb hands out replies and events as malloc'd memory that the caller must release with free, not
// delete.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// main sets both before anything else here runs; interning atoms and fetching data depend on them.
xcb_connection_t* connection = nullptr;
xcb_window_t window = XCB_WINDOW_NONE;

// The 0 asks the server to create the atom when it does not exist yet. Each call waits for the
// server's reply.
xcb_atom_t intern(const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The initialisers talk to the server, so an instance can only be built once the connection is
// open.
struct Atoms {
  xcb_atom_t clipboard = intern("CLIPBOARD");
  xcb_atom_t manager = intern("CLIPBOARD_MANAGER");
  xcb_atom_t saveTargets = intern("SAVE_TARGETS");
  xcb_atom_t targets = intern("TARGETS");
  xcb_atom_t incr = intern("INCR");
  // The property on our own window through which the clipboard's owner hands over data.
  xcb_atom_t property = intern("MANAGER_TRANSFER");
};

// The next event of `type` (others are dropped), or none after 2 s.
Reply<xcb_generic_event_t> nextEvent(std::uint8_t type) {
  for (;;) {
    // Events already read into xcb's queue no longer make the socket readable, so the queue is
    // emptied before the wait on the descriptor.
    if (auto* event = xcb_poll_for_event(connection)) {
      Reply<xcb_generic_event_t> held(event, &std::free);
      // The top bit marks events sent by another client, as selection notices are: 159 & 0x7F
      // gives 31, SelectionNotify.
      if ((event->response_type & 0x7F) == type) return held;
      continue;
    }
    pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
    // The 2 s start again after each dropped event, so they measure silence and not the whole
    // wait.
    if (poll(&descriptor, 1, 2000) <= 0) return {nullptr, &std::free};
  }
}

// Takes our transfer property whole; its type in `type`.
std::string takeProperty(xcb_atom_t property, xcb_atom_t& type) {
  // The 1 deletes the property as it is read, which in an INCR transfer asks the owner for the
  // next chunk. The length counts units of 4 bytes, hence the division.
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(
          connection,
          xcb_get_property(connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4), nullptr),
      &std::free);
  if (!reply) return {};
  type = reply->type;
  return {static_cast<const char*>(xcb_get_property_value(reply.get())),
          static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

// The clipboard's data of `target`, INCR transfers included.
std::optional<std::string> fetch(const Atoms& atoms, xcb_atom_t target) {
  // The owner stores the data in the property on our window and then sends a SelectionNotify,
  // whose property is None when it refuses the type.
  xcb_convert_selection(connection, window, atoms.clipboard, target, atoms.property, XCB_CURRENT_TIME);
  xcb_flush(connection);
  const auto event = nextEvent(XCB_SELECTION_NOTIFY);
  if (!event) return std::nullopt;
  const auto& notice = *reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
  if (notice.property == XCB_ATOM_NONE) return std::nullopt;
  xcb_atom_t type = XCB_ATOM_NONE;
  auto data = takeProperty(atoms.property, type);
  xcb_flush(connection);
  // With type INCR the property held only a size hint, which is dropped; taking it has already
  // told the owner to start sending.
  if (type != atoms.incr) return data;
  std::string whole;
  for (;;) {
    const auto change = nextEvent(XCB_PROPERTY_NOTIFY);
    // An owner that falls silent midway voids the whole transfer, so no truncated data is saved.
    if (!change) return std::nullopt;
    const auto& property = *reinterpret_cast<const xcb_property_notify_event_t*>(change.get());
    // Our own deletions raise property events too, and only a new value carries a chunk.
    if (property.atom != atoms.property || property.state != XCB_PROPERTY_NEW_VALUE) continue;
    auto chunk = takeProperty(atoms.property, type);
    xcb_flush(connection);
    // An empty chunk is how the protocol marks the end of an INCR transfer.
    if (chunk.empty()) return whole;
    whole += chunk;
  }
}

// Atoms are 4 bytes each, and an incomplete one at the end is left out: 10 bytes give 2 atoms.
std::vector<xcb_atom_t> atomList(const std::string& data) {
  std::vector<xcb_atom_t> atoms(data.size() / 4);
  std::memcpy(atoms.data(), data.data(), atoms.size() * 4);
  return atoms;
}

// Answers a selection request; a `property` of None tells the requestor that it was refused.
void notify(const xcb_selection_request_event_t& request, xcb_atom_t property) {
  xcb_selection_notify_event_t notice{};
  notice.response_type = XCB_SELECTION_NOTIFY;
  notice.time = request.time;
  notice.requestor = request.requestor;
  notice.selection = request.selection;
  notice.target = request.target;
  notice.property = property;
  // xcb_send_event reads 32 bytes, but the notice is only 24 long, so it is copied into a zeroed
  // buffer of full size.
  char event[32]{};
  std::memcpy(event, &notice, sizeof notice);
  xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, event);
  xcb_flush(connection);
}

}  // namespace

int main() {
  int screenNumber = 0;
  connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection)) return 1;
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int skip = 0; skip < screenNumber; ++skip) xcb_screen_next(&screens);
  window = xcb_generate_id(connection);
  // Without this mask the window would get no property events, and INCR transfers would time out.
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
  const Atoms atoms;
  xcb_set_selection_owner(connection, window, atoms.manager, XCB_CURRENT_TIME);
  xcb_flush(connection);
  // Flushed by hand, since output to a pipe is buffered and a waiting test would not see the line.
  std::puts("ready");
  std::fflush(stdout);

  std::map<xcb_atom_t, std::string> saved;
  // The wait returns null once the connection is broken, which ends the program.
  while (auto* raw = xcb_wait_for_event(connection)) {
    Reply<xcb_generic_event_t> event(raw, &std::free);
    if ((raw->response_type & 0x7F) != XCB_SELECTION_REQUEST) continue;
    const auto request = *reinterpret_cast<const xcb_selection_request_event_t*>(raw);
    if (request.selection == atoms.manager && request.target == atoms.saveTargets) {
      // The types to save: the ones the owner listed, else all it has.
      std::vector<xcb_atom_t> types;
      if (request.property != XCB_ATOM_NONE) {
        Reply<xcb_get_property_reply_t> listed(
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 0, request.requestor, request.property, XCB_ATOM_ATOM,
                                                    0, 4096),
                                   nullptr),
            &std::free);
        if (listed && listed->type == XCB_ATOM_ATOM)
          types = atomList({static_cast<const char*>(xcb_get_property_value(listed.get())),
                            static_cast<std::size_t>(xcb_get_property_value_length(listed.get()))});
      }
      // An absent, unreadable or empty list leads to asking the clipboard's owner for its TARGETS.
      if (types.empty())
        if (const auto all = fetch(atoms, atoms.targets)) types = atomList(*all);
      // Types from an earlier save must not be offered along with the new ones.
      saved.clear();
      // TARGETS is answered from the saved types and not stored. A type that cannot be fetched is
      // skipped, and the others are still saved.
      for (const auto type : types)
        if (type != atoms.targets)
          if (auto data = fetch(atoms, type)) saved[type] = std::move(*data);
      // A request without a property still needs a notice that does not read as a refusal, so the
      // target's atom stands in.
      notify(request, request.property == XCB_ATOM_NONE ? atoms.saveTargets : request.property);
      // The clipboard is taken over only after the fetches; earlier, their requests would have
      // come back to this window.
      xcb_set_selection_owner(connection, window, atoms.clipboard, XCB_CURRENT_TIME);
      xcb_flush(connection);
      continue;
    }
    if (request.selection != atoms.clipboard) {
      // Other requests to the manager are refused explicitly, so that the requestor is not left
      // waiting.
      notify(request, XCB_ATOM_NONE);
      continue;
    }
    // Older clients may leave the property out; the convention is then to use the target atom as
    // its name.
    const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
    if (request.target == atoms.targets) {
      // The list names TARGETS itself and then each saved type, so two saved types give three
      // atoms.
      std::vector<xcb_atom_t> list{atoms.targets};
      for (const auto& [type, _] : saved) list.push_back(type);
      xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                          static_cast<std::uint32_t>(list.size()), list.data());
      notify(request, property);
    } else if (const auto found = saved.find(request.target); found != saved.end()) {
      // Tests keep to data one request carries.
      xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                          static_cast<std::uint32_t>(found->second.size()), found->second.data());
      // The notice follows the property change, because the requestor reads the property as soon
      // as it is told.
      notify(request, property);
    } else {
      notify(request, XCB_ATOM_NONE);
    }
  }
  return 0;
}
