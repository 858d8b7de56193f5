/*
 * Runs the daily background probe for updates and publishes what it finds through observables. A
 * coroutine sleeps until the next probe is due, asks the updater, and starts over; the answer
 * comes back through the delegate's onResult into availableUpdate_. The switch and the time of the
 * last probe are kept in the user defaults, so the schedule carries on across restarts. The
 * coroutine and the callback reach the controller only through a weak Life, so neither keeps it
 * alive or touches it once it is gone.
 */
#include "app/UpdateController.h"

#include <nlohmann/json.hpp>

#include "app/BetaVersion.h"
#include "platform/bundle/InfoDictionary.h"
#include "platform/concurrency/Cancellation.h"
#include "platform/concurrency/Cancelled.h"
#include "platform/concurrency/MainThread.h"
#include "platform/concurrency/SystemClock.h"
#include "platform/log/Logger.h"
#include "platform/updates/UpdateBundleKeys.h"
#include "platform/updates/UpdateSigningKey.h"

namespace quellmar {
namespace {

constexpr std::string_view checksKey = "checksForUpdates";
constexpr std::string_view lastCheckKey = "lastUpdateCheck";
constexpr std::chrono::seconds retryWait{20};
constexpr std::chrono::seconds probeInterval{86400};

// A missing key and a value that is not a string both give the empty string, which isConfigured
// treats as not configured.
std::string nonEmptyString(const nlohmann::json& info, std::string_view key) {
  const auto value = info.find(key);
  return value != info.end() && value->is_string() ? value->get<std::string>() : std::string();
}

}  // namespace

// Members are initialised in the order the header declares them. delegate_ comes first, so it
// reads shortVersion before environment_ takes the argument by move, and updater_ comes after both
// because makeUpdater needs the finished delegate.
UpdateController::UpdateController(UpdateEnvironment environment)
    : delegate_(allowedChannels(environment.shortVersion)),
      environment_(std::move(environment)),
      availableUpdate_(std::nullopt),
      checksAutomatically_([this] {
        const auto stored = environment_.defaults.object(checksKey);
        const bool* on = stored ? stored->as<bool>() : nullptr;
        // With nothing stored, or a value of another type, automatic checks are on.
        return on ? *on : true;
      }()),
      lastCheck_([this] {
        const auto stored = environment_.defaults.object(lastCheckKey);
        const Date* date = stored ? stored->as<Date>() : nullptr;
        return date ? std::optional<Date>(*date) : std::nullopt;
      }()),
      updater_(environment_.makeUpdater(delegate_)),
      life_(std::make_shared<Life>(Life{this})) {
  updater_->start();
  delegate_.onResult = [weak = std::weak_ptr<Life>(life_)](std::optional<std::string> version) {
    if (const auto life = weak.lock()) life->controller->setAvailableUpdate(std::move(version));
  };
  startPolling();
}

UpdateController::~UpdateController() {
  // The loop may be asleep for most of a day; cancelling wakes it so that it ends now.
  if (pollTask_) pollTask_->cancel();
}

std::unique_ptr<UpdateController> UpdateController::forApplication(asio::any_io_executor main,
                                                                   platform::UserDefaults& defaults,
                                                                   platform::UpdateUserDriver& driver,
                                                                   const MakeUpdater& makeUpdater) {
  const auto& info = platform::mainBundleInfo();
  if (!isConfigured(info)) return nullptr;
  // The environment keeps only a reference to the clock, so the clock must outlive every
  // controller; being static gives it that.
  static platform::SystemClock clock;
  // The dereference relies on isConfigured above having decoded the same string.
  auto key = *platform::UpdateSigningKey::fromBase64(nonEmptyString(info, platform::updatePublicKeyKey));
  return std::make_unique<UpdateController>(UpdateEnvironment{
      .defaults = defaults,
      .clock = clock,
      .now = [] { return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now()); },
      .main = main,
      .shortVersion = bundleShortVersion(),
      .makeUpdater = [feed = nonEmptyString(info, platform::updateFeedKey), key, &driver,
                      makeUpdater](platform::UpdaterDelegate& delegate) {
        return makeUpdater(feed, key, delegate, driver);
      },
  });
}

bool UpdateController::isConfigured() { return isConfigured(platform::mainBundleInfo()); }

bool UpdateController::isConfigured(const nlohmann::json& info) {
  const std::string feed = nonEmptyString(info, platform::updateFeedKey);
  const std::string key = nonEmptyString(info, platform::updatePublicKeyKey);
  if (feed.empty() || key.empty()) return false;
  if (platform::UpdateSigningKey::fromBase64(key)) return true;
  // isConfigured can be called many times in a run, but the bad key is reported once.
  static std::once_flag logged;
  std::call_once(logged, [] {
    platform::Logger::app().error("The update signing key is not a base64 32-byte Ed25519 key, so update checks are off");
  });
  return false;
}

std::set<std::string> UpdateController::allowedChannels(std::string_view shortVersion) {
  if (isBetaVersion(shortVersion)) return {"beta"};
  return {};
}

platform::Clock::Duration UpdateController::waitBeforeProbe(std::optional<Date> lastCheck, Date now) {
  if (!lastCheck) return retryWait;
  // Taking the earlier of the two times keeps a clock that was set back from putting off the
  // probe: a last check three days ahead still gives a wait of one day. A check six hours ago
  // gives 86400 - 21600 = 64800 s.
  const Date due = std::min(*lastCheck, now) + probeInterval;
  if (due <= now) return retryWait;
  return std::chrono::duration_cast<platform::Clock::Duration>(due - now);
}

void UpdateController::setChecksAutomatically(bool on) {
  platform::assertMainThread();
  // When the value does not change, nothing is written and a running loop keeps its sleep.
  if (!checksAutomatically_.set(on)) return;
  environment_.defaults.set(checksKey, platform::DefaultsValue::boolean(on));
  if (on) {
    startPolling();
    return;
  }
  if (pollTask_) pollTask_->cancel();
  pollTask_.reset();
  availableUpdate_.set(std::nullopt);
}

void UpdateController::startPolling() {
  platform::assertMainThread();
  // The old loop is cancelled before a new one starts, so calling this again does not leave two
  // loops probing.
  if (pollTask_) pollTask_->cancel();
  if (!checksAutomatically_.get()) return;
  pollTask_ = platform::spawn(environment_.main, pollLoop(life_, environment_.clock));
}

void UpdateController::setAvailableUpdate(std::optional<std::string> version) {
  platform::assertMainThread();
  if (version) platform::Logger::app().info("An update is waiting, version {}", *version);
  availableUpdate_.set(std::move(version));
}

void UpdateController::probeIfIdle() {
  platform::assertMainThread();
  // An update in progress skips the probe; the time stays, so an overdue
  // probe is tried again 20 s later.
  if (updater_->sessionInProgress()) return;
  const Date asked = environment_.now();
  // The time is recorded when the probe is asked for, not when it is answered, so a probe that
  // finds nothing or fails also waits a day for the next. The loop reads lastCheck_ again for its
  // next wait.
  lastCheck_.set(asked);
  environment_.defaults.set(lastCheckKey, platform::DefaultsValue::date(asked));
  updater_->checkForUpdateInformation();
}

// The clock is passed by itself because the loop sleeps on it while holding no controller.
asio::awaitable<void> UpdateController::pollLoop(std::weak_ptr<Life> life, platform::Clock& clock) {
  for (;;) {
    const bool cancelled = co_await platform::isCancelled();
    if (cancelled) co_return;
    platform::Clock::Duration wait{};
    {
      // This lock is confined to the block so that it is released before the sleep; held across
      // it, it would keep Life locked for up to a day.
      const auto alive = life.lock();
      if (!alive) co_return;
      wait = waitBeforeProbe(alive->controller->lastCheck_.get(), alive->controller->environment_.now());
    }
    try {
      co_await clock.sleepFor(wait);
    } catch (const platform::Cancelled&) {
      co_return;
    }
    // Cancellation may also come after the sleep has ended normally but before the loop goes on,
    // when no exception tells of it.
    const bool cancelledWhileAsleep = co_await platform::isCancelled();
    if (cancelledWhileAsleep) co_return;
    const auto alive = life.lock();
    if (!alive) co_return;
    alive->controller->probeIfIdle();
  }
}

}  // namespace quellmar
