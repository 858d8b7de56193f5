#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/AccessibilityConsentDialog.h"
#include "app/QuitSequence.h"
#include "app/UpdateDialogs.h"

namespace quellmar {

class AppModel;
class LinuxDesktop;
class StatusItemController;
namespace platform {
class KeyboardMap;
class Workspace;
}  // namespace platform

// The application's delegate: builds the long-lived parts on the first turn
// of the event loop and answers every request to quit.
class AppDelegate {
 public:
  // What the windows need beside the model.
  struct WindowServices {
    platform::Workspace& workspace;
    platform::Clock& clock;
    const platform::KeyboardMap* keyboard;  // none without a keyboard
  };
  // Makes the window controllers for the model and sets its window
  // callbacks; returns what keeps them for the run. The windows' libraries
  // sit above this one, so the executable hands this in.
  using MakeWindows =
      std::function<std::shared_ptr<void>(const std::shared_ptr<AppModel>& model, const WindowServices& services)>;

  AppDelegate(QuitSequence::Services quitServices, MakeWindows makeWindows);
  ~AppDelegate();
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  // The launch sequence; runs once, later calls do nothing.
  void launch();
  // The toolkit's should-terminate question: the menu's quit, SIGTERM and
  // SIGINT and the session manager all end here.
  void requestQuit() { quit_.requestQuit(); }
  QuitSequence& quitSequence() { return quit_; }
  // The app model; none before the launch, or when the session gave no
  // desktop to correct in.
  AppModel* model() { return model_.get(); }

  // Tells the user `message` before the status item exists (its log line is
  // written by whoever reports); afterwards the engine's messages reach the
  // status item's message panel.
  void report(const std::u16string& message);

 private:
  // Starts the given executable on its own and quits this one.
  void relaunch(const std::filesystem::path& executable);

  asio::any_io_executor main_;
  platform::Clock& clock_;
  QuitSequence quit_;
  bool launched_ = false;
  std::unique_ptr<LinuxDesktop> desktop_;
  AccessibilityConsentDialog consent_;
  UpdateDialogs updateDialogs_;
  std::shared_ptr<AppModel> model_;
  MakeWindows makeWindows_;
  std::shared_ptr<void> windows_;
  std::unique_ptr<StatusItemController> statusItem_;
};

}  // namespace quellmar
