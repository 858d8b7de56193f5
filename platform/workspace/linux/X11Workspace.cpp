/*
 * Answers where windows are and which application is in front by asking the X server over one xcb
 * connection, with blocking round trips on the main thread. Changes of the active window arrive on
 * the same connection as property events of the root window, watched from the first observer on.
 * Reading a reply can pull such events into xcb's queue, so the public queries also schedule a
 * drain. The drain compares the new front application with the last one and calls the observers
 * only when the process differs.
 */
#include "platform/workspace/linux/X11Workspace.h"

#include "platform/concurrency/MainThread.h"
#include "platform/util/linux/X11Display.h"
#include "platform/workspace/linux/DesktopEntryDirectory.h"
#include "platform/workspace/linux/FlatpakInfo.h"

#include <QSocketNotifier>
#include <QTimer>
#include <xcb/res.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace quellmar::platform {

namespace {

class X11Workspace final : public Workspace {
 public:
  explicit X11Workspace(X11Display display) : connection_(std::move(display.connection)), root_(display.root) {
    // Requests name properties by atom, a number the server gives each name, so the names are
    // looked up once here and the numbers reused for every later query.
    activeWindow_ = atom("_NET_ACTIVE_WINDOW");
    wmPid_ = atom("_NET_WM_PID");
    gtkApplicationId_ = atom("_GTK_APPLICATION_ID");
    kdeDesktopFile_ = atom("_KDE_NET_WM_DESKTOP_FILE");
    utf8String_ = atom("UTF8_STRING");
    frameExtents_ = atom("_NET_FRAME_EXTENTS");
    workArea_ = atom("_NET_WORKAREA");
    currentDesktop_ = atom("_NET_CURRENT_DESKTOP");
  }

  std::optional<RunningApplication> frontmostApplication() override {
    assertMainThread();
    drainSoon();
    auto window = property(root_, activeWindow_, XCB_ATOM_WINDOW);
    // An absent property comes back as an empty string, and fewer than four bytes cannot hold a
    // window id. An id of 0 is how a window manager says that no window is active.
    if (window.size() < 4) return std::nullopt;
    const auto id = *reinterpret_cast<const std::uint32_t*>(window.data());
    if (id == 0) return std::nullopt;
    const auto pid = processOf(id);
    if (!pid) return std::nullopt;
    return RunningApplication{*pid, identifierOf(id, *pid), id};
  }

  // The first observer starts the watch. An observer hears of later changes, not of the
  // application in front when it subscribes.
  Subscription observeActivation(std::function<void(const std::optional<RunningApplication>&)> onActivate) override {
    assertMainThread();
    if (!notifier_) startWatching();
    const int id = nextObserver_++;
    observers_->emplace(id, std::move(onActivate));
    // The subscription holds the list weakly, so it may outlive the workspace and then does
    // nothing. Ids count up and are not handed out again, so erasing one cannot hit another
    // observer.
    std::weak_ptr observers = observers_;
    return Subscription([observers, id] {
      if (auto list = observers.lock()) list->erase(id);
    });
  }

  std::optional<Point> rootPosition(std::uint32_t window) override {
    assertMainThread();
    drainSoon();
    // Translates the window's own corner (0, 0) into root coordinates, which works however deeply
    // the window manager has nested the window. A window that is gone gives no reply; the null
    // error argument makes xcb drop the error.
    XcbPtr<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
        connection_.get(), xcb_translate_coordinates(connection_.get(), window, root_, 0, 0), nullptr));
    if (!reply) return std::nullopt;
    return Point{static_cast<double>(reply->dst_x), static_cast<double>(reply->dst_y)};
  }

  // The frame includes the window manager's decorations. A client area of 800 by 600 at (100, 130)
  // with extents 1, 1, 30, 1 gives the origin (99, 100) and the size 802 by 631.
  std::optional<Rect> windowFrame(std::uint32_t window) override {
    assertMainThread();
    drainSoon();
    XcbPtr<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection_.get(), xcb_get_window_attributes(connection_.get(), window), nullptr));
    // Viewable means that the window and all its ancestors are mapped, so a window that is
    // unmapped, or sits in an unmapped frame, has no frame here.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return std::nullopt;
    XcbPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_.get(), xcb_get_geometry(connection_.get(), window), nullptr));
    // The geometry reply counts x and y from the parent window, which may be a decoration frame,
    // so only its size is used and the position is asked for separately.
    const auto origin = rootPosition(window);
    if (!geometry || !origin) return std::nullopt;
    // Left, right, top and bottom, as the window manager draws them.
    const auto extents = cardinals(window, frameExtents_);
    // Without exactly four extents, each side counts as 0 and the result is the bare client area.
    const auto extent = [&](std::size_t side) { return extents.size() == 4 ? static_cast<double>(extents[side]) : 0.0; };
    return Rect{{origin->x - extent(0), origin->y - extent(2)},
                {geometry->width + extent(0) + extent(1), geometry->height + extent(2) + extent(3)}};
  }

  std::optional<Rect> workArea() override {
    assertMainThread();
    drainSoon();
    // Four numbers for each desktop: x, y, width and height.
    const auto areas = cardinals(root_, workArea_);
    const auto current = cardinals(root_, currentDesktop_);
    const std::size_t desktop = current.empty() ? 0 : current.front();
    // Desktop 1 needs at least 8 numbers and its area starts at index 4. When the list is absent
    // or too short for the current desktop, the whole root window is the answer.
    if (areas.size() >= 4 * (desktop + 1)) {
      const auto* area = &areas[4 * desktop];
      return Rect{{static_cast<double>(area[0]), static_cast<double>(area[1])},
                  {static_cast<double>(area[2]), static_cast<double>(area[3])}};
    }
    XcbPtr<xcb_get_geometry_reply_t> root(
        xcb_get_geometry_reply(connection_.get(), xcb_get_geometry(connection_.get(), root_), nullptr));
    if (!root) return std::nullopt;
    return Rect{{0, 0}, {static_cast<double>(root->width), static_cast<double>(root->height)}};
  }

 private:
  xcb_atom_t atom(std::string_view name) { return internAtom(connection_.get(), name); }


  // Returns the raw bytes, which may contain NULs. The length 1024 counts four-byte units, so at
  // most 4096 bytes are read. The result is empty when the window is gone, the property is absent,
  // or it has another type, for which the server sends no value.
  std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_.get(), xcb_get_property(connection_.get(), 0, window, name, type, 0, 1024), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE) return {};
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
  }

  std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t name) {
    const std::string value = property(window, name, XCB_ATOM_CARDINAL);
    // Whole numbers only: 10 bytes give 2 numbers and the last 2 bytes are dropped.
    std::vector<std::uint32_t> numbers(value.size() / sizeof(std::uint32_t));
    std::memcpy(numbers.data(), value.data(), numbers.size() * sizeof(std::uint32_t));
    return numbers;
  }

  std::optional<pid_t> processOf(xcb_window_t window) {
    auto pid = property(window, wmPid_, XCB_ATOM_CARDINAL);
    if (pid.size() >= 4) return static_cast<pid_t>(*reinterpret_cast<const std::uint32_t*>(pid.data()));
    // Without _NET_WM_PID, ask the server which local process owns the window.
    xcb_res_client_id_spec_t pidOfWindow{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    XcbPtr<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(
        connection_.get(), xcb_res_query_client_ids(connection_.get(), 1, &pidOfWindow), nullptr));
    if (!reply) return std::nullopt;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem; xcb_res_client_id_value_next(&it)) {
      const auto& [answered, length] = *it.data;
      // Each answer carries the kind of id it holds, so one counts only if it is a process id and
      // has a value.
      if (answered.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID && xcb_res_client_id_value_value_length(it.data) >= 1)
        return static_cast<pid_t>(*xcb_res_client_id_value_value(it.data));
    }
    return std::nullopt;
  }

  // The desktop-entry id of a window: what GTK or KDE names when an entry
  // has that id, a Flatpak sandbox's application id, the entry WM_CLASS
  // names or claims, or else what GTK or KDE names. (LibreOffice names
  // "org.libreoffice" for all its modules, and each module's entry claims
  // its WM_CLASS.)
  std::optional<std::string> identifierOf(xcb_window_t window, pid_t process) {
    // Keeps the first name that matches no installed entry, GTK's before KDE's, as the last resort
    // once the sandbox and WM_CLASS have given nothing.
    std::optional<std::string> named;
    for (const xcb_atom_t atom : {gtkApplicationId_, kdeDesktopFile_}) {
      auto id = property(window, atom, utf8String_);
      if (id.empty()) continue;
      if (entries_.application(id)) return id;
      if (!named) named = std::move(id);
    }
    if (auto sandboxed = flatpakApplicationIDOf(process)) return sandboxed;
    // WM_CLASS is "instance\0class\0": the entry named after either or
    // claiming either (the instance of "Chromium" names its profile folder).
    const auto wmClass = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    // The bytes "Navigator\0firefox\0" split into the instance "Navigator" and the class
    // "firefox", whose closing NUL is removed below. No NUL at all means that the property is
    // absent or malformed.
    const auto split = wmClass.find('\0');
    if (split == std::string::npos) return named;
    const std::string instance = wmClass.substr(0, split);
    std::string className = wmClass.substr(split + 1);
    if (!className.empty() && className.back() == '\0') className.pop_back();
    if (auto entry = entries_.identifierNamedBy({className, instance})) return entry;
    return named;
  }

  void startWatching() {
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_.get(), root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_.get());
    // Read after the events are selected, so that a later change produces an event, and before any
    // drain, so that the application already in front is the baseline to compare with.
    last_ = frontmostApplication();
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_.get()), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { drain(); });
  }

  // The answers these calls read take the events that came before them off
  // the socket into xcb's queue, where the notifier never sees them.
  void drainSoon() {
    // The zero timer waits for the event loop, so observers are not called from inside a query.
    // With the notifier as its context, it is dropped when the notifier goes.
    if (notifier_) QTimer::singleShot(0, notifier_.get(), [this] { drain(); });
  }

  void drain() {
    bool activeChanged = false;
    // Empties the queue before acting, so several changes in a row lead to one report. The mask
    // 0x7f removes the bit that marks an event sent by another client. xcb allocates each event
    // and leaves freeing it to the caller.
    while (auto* event = xcb_poll_for_event(connection_.get())) {
      if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
          reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == activeWindow_)
        activeChanged = true;
      std::free(event);
    }
    if (!activeChanged) return;
    // This query schedules another drain, which ends at the check above unless a new change has
    // arrived, so the two do not chase each other.
    auto now = frontmostApplication();
    // No application counts as process 0. Going from one window of process 400 to another only
    // updates last_, while going from 400 to no application is reported.
    const auto pidOf = [](const std::optional<RunningApplication>& app) { return app ? app->processID : 0; };
    if (pidOf(now) == pidOf(last_)) {
      last_ = std::move(now);
      return;
    }
    last_ = now;
    // Iterates over a copy, because an observer may subscribe or unsubscribe during its call,
    // which would change the map under the loop. Such a change takes effect from the next
    // activation.
    const auto observers = *observers_;
    for (const auto& [id, observer] : observers) observer(now);
  }

  using Observers = std::map<int, std::function<void(const std::optional<RunningApplication>&)>>;
  XcbConnectionPtr connection_;
  xcb_window_t root_;
  xcb_atom_t activeWindow_, wmPid_, gtkApplicationId_, kdeDesktopFile_, utf8String_, frameExtents_, workArea_, currentDesktop_;
  DesktopEntryDirectory entries_;
  // Declared after the connection and so destroyed before it: the notifier must stop watching the
  // descriptor before the connection goes.
  std::unique_ptr<QSocketNotifier> notifier_;
  std::optional<RunningApplication> last_;
  std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
  int nextObserver_ = 0;
};


}  // namespace

std::expected<std::unique_ptr<Workspace>, std::string> makeX11Workspace() {
  auto display = openX11Display("follow windows");
  if (!display) return std::unexpected(display.error());
  return std::make_unique<X11Workspace>(std::move(*display));
}

}  // namespace quellmar::platform
