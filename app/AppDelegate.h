#pragma once

#include <memory>
#include <string>

#include "app/QuitSequence.h"

namespace quellmar {

namespace platform {
class X11Input;
}

// The application's delegate: builds the long-lived parts on the first turn
// of the event loop and answers every request to quit. The app model and
// the status item join the launch with their own parts of the application;
// until then the application waits in its event loop with nothing to show.
class AppDelegate {
 public:
  explicit AppDelegate(QuitSequence::Services quitServices);
  ~AppDelegate();
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  // The launch sequence; runs once, later calls do nothing.
  void launch();
  // The toolkit's should-terminate question: the menu's quit, SIGTERM and
  // SIGINT and the session manager all end here.
  void requestQuit() { quit_.requestQuit(); }
  QuitSequence& quitSequence() { return quit_; }

  // Tells the user `message`. The status item's message panel is not built
  // yet, so the message goes to standard error (its log line is written by
  // whoever reports).
  void report(const std::u16string& message);

 private:
  QuitSequence quit_;
  bool launched_ = false;
  // The keyboard and mouse for the triggers; none when the session has no
  // usable X11 input.
  std::unique_ptr<platform::X11Input> input_;
};

}  // namespace quellmar
