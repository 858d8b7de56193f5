/*
 * Tracks accessibility trust and model availability and publishes them as observables. The launch
 * read, the bus's trust signal and the poll get the trust through readTrust, which drops answers
 * overtaken by a later read. A refresh publishes both values and then reports a change through
 * onChange. A request made without trust leads to the consent dialog, whose answer asks the bus to
 * switch on; the trust itself comes back through a refresh. The coroutines hold a weak token and
 * test it after a wait before touching the model.
 */
#include "app/PermissionsModel.h"

#include <algorithm>
#include <system_error>

#include "app/OpenURL.h"
#include "platform/bundle/InfoDictionary.h"
#include "platform/concurrency/MainThread.h"
#include "platform/log/Logger.h"
#include "platform/process/RunningExecutable.h"

namespace quellmar {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Reason = PermissionsModel::Availability::UnavailableReason;

constexpr std::string_view askedKey = "hasAskedForAccessibility";

const platform::Logger& log() { return platform::Logger::permissions(); }

// Brings different spellings of a path, symbolic links included, to one form so that copies can be
// compared; if the file system reports an error, just the text is normalised.
fs::path resolved(const fs::path& path) {
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(path, error);
  return error ? path.lexically_normal() : canonical;
}

}  // namespace

PermissionsModel::Installation PermissionsModel::Installation::current(ProgramsOf programsOf) {
  // An identifier that is not a string leaves appID empty, and findOtherCopies then does nothing.
  const auto& identifier = platform::mainBundleInfo()["CFBundleIdentifier"];
  return {identifier.is_string() ? std::optional(identifier.get<std::string>()) : std::nullopt,
          platform::runningExecutable(), std::move(programsOf)};
}

template <class Body>
platform::Task<void> PermissionsModel::start(Body body) {
  // The body gets a weak token besides the raw pointer, since the pointer alone could not tell a
  // resumed coroutine that the model is gone.
  return platform::spawn(services_.mainExecutor, body(Token(lifetime_), this));
}

PermissionsModel::PermissionsModel(Services services)
    : services_(std::move(services)),
      availability_(services_.model.availability()),
      launchRead_(start(readAtLaunch)) {
  trustObserver_ = services_.accessibility.observeTrust([this, alive = Token(lifetime_)] {
    if (!alive.expired()) refresh();
  });
  accessibilityLink_ = handleAccessibilitySettingsLink([this, alive = Token(lifetime_)] {
    if (!alive.expired()) presentConsent();
  });
}

PermissionsModel::~PermissionsModel() {
  // Cancelling ends the poll's sleep; other tasks stop when they resume and find the token
  // expired.
  if (pollTask_) pollTask_->cancel();
}

asio::awaitable<std::optional<bool>> PermissionsModel::readTrust(Token alive, PermissionsModel* self) {
  // Numbers are taken before the wait, so they follow the order of asking. If reads 1 and 2 are
  // out and 2 answers first, 1 then finds 1 < 2 and is dropped.
  const auto asked = ++self->trustReadsAsked_;
  const bool trusted = co_await self->services_.accessibility.isProcessTrusted();
  if (alive.expired() || asked < self->trustReadAnswered_) co_return std::nullopt;
  self->trustReadAnswered_ = asked;
  co_return trusted;
}

asio::awaitable<void> PermissionsModel::readAtLaunch(Token alive, PermissionsModel* self) {
  const auto read = co_await readTrust(alive, self);
  if (alive.expired()) co_return;
  // An overtaken launch read uses the trust already published by the newer one.
  const bool trusted = read.value_or(self->trusted_.get());
  log().info("Launched with accessibility trusted: {}, model: {}", trusted,
             self->availability_.get().description());
  // Trust counts as untrusted until this first answer: hearing it is a change.
  self->trustRead_ = true;
  if (self->trusted_.set(trusted) && self->onChange) self->onChange();
}

asio::awaitable<void> PermissionsModel::firstRead() const { co_await launchRead_.value(); }

platform::Task<void> PermissionsModel::refresh() {
  platform::assertMainThread();
  return start(refreshing);
}

asio::awaitable<void> PermissionsModel::refreshing(Token alive, PermissionsModel* self) {
  const auto read = co_await readTrust(alive, self);
  if (alive.expired()) co_return;
  const bool trustChanged = read && self->trusted_.set(*read);
  if (trustChanged) log().info("Accessibility trust changed to {}", *read);
  // Cleared even when the trust did not change, so a read that finds trust ends the waiting state.
  if (read && *read) self->awaiting_.set(false);
  const Availability availability = self->services_.model.availability();
  const bool availabilityChanged = self->availability_.set(availability);
  if (availabilityChanged) log().info("Model availability changed to {}", availability.description());
  // Both observables are set by now, so the callback sees a matching pair and runs once even if
  // both changed.
  if ((trustChanged || availabilityChanged) && self->onChange) self->onChange();
}

platform::Task<void> PermissionsModel::requestAccessibility() {
  platform::assertMainThread();
  return start(requesting);
}

asio::awaitable<void> PermissionsModel::requesting(Token alive, PermissionsModel* self) {
  // This answer just picks the path; it is not published, so the trusted case reads again through
  // refreshing.
  const bool trusted = co_await self->services_.accessibility.isProcessTrusted();
  if (alive.expired()) co_return;
  if (trusted) {
    co_await refreshing(alive, self);
    co_return;
  }
  self->awaiting_.set(true);
  auto& defaults = self->services_.defaults;
  const auto asked = defaults.object(askedKey);
  // A missing or non-boolean value counts as not asked. Either branch can reach presentConsent:
  // the link does so through the handler registered in the constructor.
  if (asked && asked->as<bool>() && *asked->as<bool>()) {
    openURL(accessibilitySettingsURL);
  } else {
    defaults.set(askedKey, platform::DefaultsValue::boolean(true));
    self->presentConsent();
  }
}

void PermissionsModel::presentConsent() {
  services_.consent.present([this, alive = Token(lifetime_)] {
    if (alive.expired()) return;
    allowed_.set(true);
    start(allowing);
  });
}

asio::awaitable<void> PermissionsModel::allowing(Token alive, PermissionsModel* self) {
  // The trust arrives with the bus's change signal, the poll or a refresh.
  const bool taken = co_await self->services_.accessibility.requestTrust();
  if (!alive.expired() && !taken) log().error("The accessibility bus did not take the switch to on");
}

void PermissionsModel::startPolling() {
  platform::assertMainThread();
  if (pollTask_) return;
  // The copies are scanned once per start, not on the one-second round.
  findOtherCopies();
  pollTask_ = start(polling);
  polling_.set(true);
}

void PermissionsModel::stopPolling() {
  platform::assertMainThread();
  if (pollTask_) pollTask_->cancel();
  pollTask_.reset();
  polling_.set(false);
}

asio::awaitable<void> PermissionsModel::polling(Token alive, PermissionsModel* self) {
  platform::Clock& clock = self->services_.clock;
  while (!alive.expired()) {
    co_await refreshing(alive, self);
    // The model may have gone during the refresh. As the refresh is awaited, rounds do not
    // overlap, and the one-second pause comes on top of its duration.
    if (alive.expired()) break;
    co_await clock.sleepFor(1s);  // ends the task by throwing once it is cancelled
  }
}

void PermissionsModel::findOtherCopies() {
  const Installation& installation = services_.installation;
  if (!installation.appID) return;
  const fs::path here = installation.location ? resolved(*installation.location) : fs::path();
  std::vector<fs::path> copies;
  for (const fs::path& program : installation.programsOf(*installation.appID)) {
    fs::path copy = resolved(program);
    std::error_code error;
    // Leaves out this copy, entries whose file is gone, and repeats, such as two links that
    // resolve to one program.
    if (copy == here || !fs::exists(copy, error) || std::ranges::find(copies, copy) != copies.end()) continue;
    copies.push_back(std::move(copy));
  }
  // An unchanged list is not logged again.
  if (!otherCopies_.set(copies) || copies.empty()) return;
  log().info("Another copy of this app is installed at {}, of {} in all", copies.front().string(), copies.size());
}

bool PermissionsModel::isReady() const { return trusted_.get() && availability_.get().isAvailable(); }

std::u16string PermissionsModel::modelAvailabilityText() const {
  const auto& reason = availability_.get().unavailableReason;
  if (!reason) return u"The on-device model is ready.";
  switch (*reason) {
    case Reason::deviceNotEligible: return u"This computer cannot run the on-device model.";
    case Reason::appleIntelligenceNotEnabled: return u"The on-device model is switched off.";
    case Reason::modelNotReady: return u"The on-device model is still being prepared. This finishes on its own.";
    case Reason::other: break;
  }
  return u"The on-device model is unavailable.";
}

std::optional<std::u16string> PermissionsModel::otherCopiesMessage() const {
  // The note would tell the user to allow this copy in particular, but the
  // accessibility switch here is one for the whole session, not one per copy.
  return std::nullopt;
}

}  // namespace quellmar
