#pragma once

#include <xcb/xcb.h>

#include <string>

namespace quellmar::testing::peer {

// The peer's X window: a plain top-level window with its process id, which
// the window manager activates when it is mapped. It draws nothing.
class PeerWindow {
 public:
  static constexpr int width = 640;
  static constexpr int height = 480;

  explicit PeerWindow(const std::string& title);
  ~PeerWindow();
  PeerWindow(const PeerWindow&) = delete;
  PeerWindow& operator=(const PeerWindow&) = delete;

  bool isOpen() const { return connection_ && !xcb_connection_has_error(connection_); }
  int fileDescriptor() const { return xcb_get_file_descriptor(connection_); }
  // Reads what the server sent, which the peer has no use for.
  void drainEvents();

  // Where the window's top-left corner lies on the screen (a round trip).
  struct Origin {
    int x = 0;
    int y = 0;
  };
  Origin origin();

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = 0;
  xcb_window_t root_ = 0;
};

}  // namespace quellmar::testing::peer
