#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include "app/AccessibilityConsent.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/concurrency/Clock.h"
#include "platform/concurrency/Task.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/observation/Observable.h"
#include "platform/observation/Subscription.h"
#include "platform/systemmodel/SystemLanguageModel.h"

namespace quellmar {

// What the application needs from the desktop before it corrects anything:
// accessibility trust (the accessibility bus answers and is switched on)
// and an available on-device model. Also finds the other installed copies
// of the application. Main thread only; every task it starts holds it
// weakly and ends once it is gone.
class PermissionsModel {
 public:
  using Availability = platform::SystemLanguageModel::Availability;

  // Where this copy is installed and how to find the others.
  struct Installation {
    std::optional<std::string> appID;               // none: the copies are never scanned
    std::optional<std::filesystem::path> location;  // this copy's program
    // The programs of the installed applications with an identifier.
    using ProgramsOf = std::function<std::vector<std::filesystem::path>(std::string_view)>;
    ProgramsOf programsOf;

    // This process's: the bundle identifier and the running executable;
    // the installed copies are found through `programsOf`, the desktop's.
    static Installation current(ProgramsOf programsOf);
  };

  struct Services {
    asio::any_io_executor mainExecutor;
    platform::Clock& clock;
    platform::Accessibility& accessibility;
    platform::SystemLanguageModel model;
    platform::UserDefaults& defaults;
    AccessibilityConsent& consent;
    Installation installation;
  };

  // Starts reading the trust (see firstRead) and follows its changes.
  explicit PermissionsModel(Services services);
  PermissionsModel(const PermissionsModel&) = delete;
  PermissionsModel& operator=(const PermissionsModel&) = delete;
  ~PermissionsModel();

  // Untrusted until the first read has answered.
  const platform::Observable<bool>& isAccessibilityTrusted() const { return trusted_; }
  const platform::Observable<Availability>& modelAvailability() const { return availability_; }
  // The user asked for trust and it has not arrived yet.
  const platform::Observable<bool>& isAwaitingAccessibility() const { return awaiting_; }
  // The user chose "Allow" in the consent dialog during this run.
  const platform::Observable<bool>& hasAllowedAccessibility() const { return allowed_; }
  const platform::Observable<std::vector<std::filesystem::path>>& otherCopies() const { return otherCopies_; }
  const platform::Observable<bool>& isPolling() const { return polling_; }

  // Called after a refresh that changed the trust or the availability.
  std::function<void()> onChange;

  // Ends once the trust read at construction has answered (within the bus
  // timeout) and the launch line is logged.
  asio::awaitable<void> firstRead() const;
  // Whether that first answer came: until then the trust is not known.
  bool hasReadTrust() const { return trustRead_; }
  // Reads trust and availability again; logs and reports what changed.
  platform::Task<void> refresh();
  // The "Allow" of the Accessibility row: the consent dialog, or only a
  // refresh once trusted.
  platform::Task<void> requestAccessibility();
  // Rescans the copies and refreshes every second until stopPolling(),
  // unless a poll is running.
  void startPolling();
  void stopPolling();
  void findOtherCopies();

  bool isReady() const;
  std::u16string modelAvailabilityText() const;
  // The Accessibility row's note on other copies: always none on this
  // desktop, where one switch serves every copy.
  std::optional<std::u16string> otherCopiesMessage() const;

 private:
  using Token = std::weak_ptr<void>;

  // The trust the bus tells; none when the model is gone or a read asked
  // later has answered first, for this one's answer is older.
  static asio::awaitable<std::optional<bool>> readTrust(Token alive, PermissionsModel* self);
  static asio::awaitable<void> readAtLaunch(Token alive, PermissionsModel* self);
  static asio::awaitable<void> refreshing(Token alive, PermissionsModel* self);
  static asio::awaitable<void> requesting(Token alive, PermissionsModel* self);
  static asio::awaitable<void> polling(Token alive, PermissionsModel* self);
  static asio::awaitable<void> allowing(Token alive, PermissionsModel* self);
  void presentConsent();
  template <class Body>
  platform::Task<void> start(Body body);

  Services services_;
  std::shared_ptr<int> lifetime_ = std::make_shared<int>();
  platform::Observable<bool> trusted_{false};
  bool trustRead_ = false;
  std::uint64_t trustReadsAsked_ = 0;
  std::uint64_t trustReadAnswered_ = 0;
  platform::Observable<Availability> availability_;
  platform::Observable<bool> awaiting_{false};
  platform::Observable<bool> allowed_{false};
  platform::Observable<std::vector<std::filesystem::path>> otherCopies_;
  platform::Observable<bool> polling_{false};
  std::optional<platform::Task<void>> pollTask_;
  platform::Task<void> launchRead_;
  platform::Subscription trustObserver_;
  platform::Subscription accessibilityLink_;
};

}  // namespace quellmar
