#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/AccessibilityConsentDialog.h"
#include "app/QuitSequence.h"
#include "app/UpdateDialogs.h"
#include "platform/observation/Subscription.h"

namespace quellmar {

class AppModel;
class LinuxDesktop;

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
  // The app model; none before the launch, or when the session gave no
  // desktop to correct in.
  AppModel* model() { return model_.get(); }

  // Tells the user `message`. The status item's message panel is not built
  // yet, so the message goes to standard error (its log line is written by
  // whoever reports).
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
  platform::Subscription messages_;
};

}  // namespace quellmar
