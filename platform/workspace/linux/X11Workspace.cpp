#include "platform/workspace/Workspace.h"

#include "platform/workspace/linux/DesktopEntryDirectory.h"

#include <QSocketNotifier>
#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string_view>

namespace quellmar::platform {

namespace {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

struct Disconnect {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

class X11Workspace final : public Workspace {
 public:
  X11Workspace(xcb_connection_t* connection, xcb_window_t root) : connection_(connection), root_(root) {
    activeWindow_ = atom("_NET_ACTIVE_WINDOW");
    wmPid_ = atom("_NET_WM_PID");
    gtkApplicationId_ = atom("_GTK_APPLICATION_ID");
    utf8String_ = atom("UTF8_STRING");
  }

  std::optional<RunningApplication> frontmostApplication() override {
    auto window = property(root_, activeWindow_, XCB_ATOM_WINDOW);
    if (window.size() < 4) return std::nullopt;
    const auto id = *reinterpret_cast<const std::uint32_t*>(window.data());
    if (id == 0) return std::nullopt;
    const auto pid = processOf(id);
    if (!pid) return std::nullopt;
    return RunningApplication{*pid, identifierOf(id), id};
  }

  Subscription observeActivation(std::function<void(const std::optional<RunningApplication>&)> onActivate) override {
    if (!notifier_) startWatching();
    const int id = nextObserver_++;
    observers_->emplace(id, std::move(onActivate));
    std::weak_ptr observers = observers_;
    return Subscription([observers, id] {
      if (auto list = observers.lock()) list->erase(id);
    });
  }

  std::optional<Point> rootPosition(std::uint32_t window) override {
    Reply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
        connection_.get(), xcb_translate_coordinates(connection_.get(), window, root_, 0, 0), nullptr));
    if (!reply) return std::nullopt;
    return Point{static_cast<double>(reply->dst_x), static_cast<double>(reply->dst_y)};
  }

 private:
  xcb_atom_t atom(std::string_view name) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_.get(), xcb_intern_atom(connection_.get(), 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }

  std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_.get(), xcb_get_property(connection_.get(), 0, window, name, type, 0, 1024), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE) return {};
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
  }

  std::optional<pid_t> processOf(xcb_window_t window) {
    auto pid = property(window, wmPid_, XCB_ATOM_CARDINAL);
    if (pid.size() >= 4) return static_cast<pid_t>(*reinterpret_cast<const std::uint32_t*>(pid.data()));
    // Without _NET_WM_PID, ask the server which local process owns the window.
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    Reply<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(
        connection_.get(), xcb_res_query_client_ids(connection_.get(), 1, &spec), nullptr));
    if (!reply) return std::nullopt;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem; xcb_res_client_id_value_next(&it)) {
      if (it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID && xcb_res_client_id_value_value_length(it.data) >= 1)
        return static_cast<pid_t>(*xcb_res_client_id_value_value(it.data));
    }
    return std::nullopt;
  }

  std::optional<std::string> identifierOf(xcb_window_t window) {
    auto id = property(window, gtkApplicationId_, utf8String_);
    if (!id.empty()) return id;
    // WM_CLASS is "instance\0class\0": the entry named after either.
    const auto wmClass = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    const auto split = wmClass.find('\0');
    if (split == std::string::npos) return std::nullopt;
    const std::string instance = wmClass.substr(0, split);
    std::string className = wmClass.substr(split + 1);
    if (!className.empty() && className.back() == '\0') className.pop_back();
    for (const auto& candidate : {className, instance}) {
      if (!candidate.empty() && entries_.application(candidate)) return candidate;
    }
    return std::nullopt;
  }

  void startWatching() {
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_.get(), root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_.get());
    last_ = frontmostApplication();
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_.get()), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { drain(); });
  }

  void drain() {
    bool activeChanged = false;
    while (auto* event = xcb_poll_for_event(connection_.get())) {
      if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
          reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == activeWindow_)
        activeChanged = true;
      std::free(event);
    }
    if (!activeChanged) return;
    auto now = frontmostApplication();
    const auto pidOf = [](const std::optional<RunningApplication>& app) { return app ? app->processID : 0; };
    if (pidOf(now) == pidOf(last_)) {
      last_ = std::move(now);
      return;
    }
    last_ = now;
    const auto observers = *observers_;
    for (const auto& [id, observer] : observers) observer(now);
  }

  using Observers = std::map<int, std::function<void(const std::optional<RunningApplication>&)>>;
  std::unique_ptr<xcb_connection_t, Disconnect> connection_;
  xcb_window_t root_;
  xcb_atom_t activeWindow_, wmPid_, gtkApplicationId_, utf8String_;
  DesktopEntryDirectory entries_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::optional<RunningApplication> last_;
  std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
  int nextObserver_ = 0;
};

bool isWaylandSession() {
  const char* type = std::getenv("XDG_SESSION_TYPE");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (type && std::string_view(type) == "wayland") || (wayland && *wayland);
}

}  // namespace

std::expected<std::unique_ptr<Workspace>, std::string> makeX11Workspace() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return std::unexpected("Quellmar needs an X11 display (DISPLAY is not set).");
  if (isWaylandSession())
    return std::unexpected("This is a Wayland session: Quellmar can follow only X11 windows, not the desktop's own.");
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(display, &screenNumber);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return std::unexpected(std::string("Could not open the X11 display ") + display + ".");
  }
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  return std::make_unique<X11Workspace>(connection, screens.data->root);
}

}  // namespace quellmar::platform
