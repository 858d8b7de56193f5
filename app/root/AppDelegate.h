#pragma once

#include <QMessageBox>

#include <asio/awaitable.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/AccessibilityConsentDialog.h"
#include "app/LaunchProblem.h"
#include "app/LaunchVerb.h"
#include "app/QuitSequence.h"
#include "app/ui/UpdateDialogs.h"

namespace quellmar {

class AppModel;
class LinuxDesktop;
class SingleInstance;
class StatusItemController;
namespace desktop {
class FrontmostApplicationWaker;
}  // namespace desktop
namespace platform {
class KeyboardMap;
}  // namespace platform

// The application's delegate: builds the long-lived parts on the first turn
// of the event loop and answers every request to quit.
class AppDelegate {
 public:
  // What the windows need beside the model.
  struct WindowServices {
    const platform::KeyboardMap* keyboard;  // none without a keyboard
  };
  // Makes the window controllers for the model and sets its window
  // callbacks; returns what keeps them for the run. The windows' libraries
  // sit above this one, so the executable hands this in.
  using MakeWindows =
      std::function<std::shared_ptr<void>(const std::shared_ptr<AppModel>& model, const WindowServices& services)>;
  // Starts a program on its own, to outlive this process; false when it
  // could not be started.
  using StartProgram = std::function<bool(const std::filesystem::path& executable)>;

  // `instance` (none without a session bus) takes the requests of later
  // copies once the launch is done.
  AppDelegate(QuitSequence::Services quitServices, MakeWindows makeWindows, StartProgram startProgram,
              SingleInstance* instance);
  ~AppDelegate();
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  // The launch sequence; runs once, later calls do nothing. A session that
  // cannot work is told in a message box; the process then ends when it is
  // closed, with exitStatus() 1.
  void launch();
  int exitStatus() const { return launchProblem_ ? 1 : 0; }
  // The toolkit's should-terminate question: the menu's quit, SIGTERM and
  // SIGINT and the session manager all end here.
  void requestQuit() { quit_.requestQuit(); }
  QuitSequence& quitSequence() { return quit_; }
  // The app model; none before the launch, or when the session gave no
  // desktop to correct in.
  AppModel* model() { return model_.get(); }

  // After an update: starts the given executable on its own and quits this
  // copy, which first gives up its name and its shortcut to the new one.
  void relaunch(const std::filesystem::path& executable);

  // Tells the user `message` on standard error and under the tray icon;
  // before the icon exists it waits for it, and without a tray host it
  // shows in a message box. Its log line is written by whoever reports.
  void report(const std::u16string& message);

  // The menu item a later copy or a desktop action asked for.
  void perform(LaunchVerb verb);

 private:
  // The launch once the event loop runs: the accessibility bus is asked
  // for, then the model, the windows and the status item are made.
  asio::awaitable<void> finishLaunch();
  void refuseLaunch(LaunchProblem problem);
  void showNotice(QMessageBox::Icon icon, const std::u16string& text);
  // Shows `message` under the tray icon, or in a message box without a tray host.
  void tell(const std::u16string& message);

  SingleInstance* instance_;
  asio::any_io_executor main_;
  platform::Clock& clock_;
  QuitSequence quit_;
  bool launched_ = false;
  std::optional<LaunchProblem> launchProblem_;
  std::vector<std::u16string> untold_;  // reported before the status item existed
  std::unique_ptr<QMessageBox> notice_;
  std::unique_ptr<LinuxDesktop> desktop_;
  std::unique_ptr<desktop::FrontmostApplicationWaker> waker_;
  AccessibilityConsentDialog consent_;
  UpdateDialogs updateDialogs_;
  std::shared_ptr<AppModel> model_;
  MakeWindows makeWindows_;
  StartProgram startProgram_;
  std::shared_ptr<void> windows_;
  std::unique_ptr<StatusItemController> statusItem_;
};

}  // namespace quellmar
