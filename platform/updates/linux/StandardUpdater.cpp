/*
 * Runs update sessions, one at a time, as coroutines on the main executor. The updater forwards
 * its calls to a shared Session, which a running flow keeps alive even after the updater is
 * destroyed. The silent and the interactive flow share the search: fetch feed and signature,
 * verify, parse, pick the newest item and turn it into an offer. The interactive one then asks the
 * user, downloads and verifies the archive, unpacks it beside the install, checks its build and
 * swaps it in. Fetching, archive verification and unpacking run on the blocking pool.
 */
#include "platform/updates/linux/StandardUpdater.h"

#include <asio/async_result.hpp>
#include <asio/use_awaitable.hpp>
#include <fmt/format.h>

#include <charconv>

#include "platform/bundle/BuildInfo.h"
#include "platform/concurrency/Cancelled.h"
#include "platform/concurrency/MainThread.h"
#include "platform/concurrency/Resumption.h"
#include "platform/concurrency/Task.h"
#include "platform/log/Logger.h"
#include "platform/process/RunningExecutable.h"
#include "platform/updates/linux/UpdateFeed.h"
#include "platform/updates/UpdateSelection.h"
#include "platform/updates/linux/UpdateArchive.h"
#include "platform/util/UserFolders.h"

namespace quellmar::platform {
namespace {

using Failure = std::unexpected<UpdateError>;
using Found = std::expected<std::optional<UpdateOffer>, UpdateError>;

constexpr std::uint64_t maximumSignatureBytes = 1024;

// Resumes the caller with the one value `start` hands to its reply; later
// calls of the reply do nothing.
template <class T, class Start>
asio::awaitable<T> replyTo(Start& start) {
  return asio::async_initiate<const asio::use_awaitable_t<>&, void(T)>(
      [&start](auto handler) {
        // std::function needs a copyable target but the handler is moved, not copied, so copies of
        // the reply share it through a pointer.
        auto resume = std::make_shared<std::move_only_function<void(T)>>(detail::resumption<T>(std::move(handler)));
        start(std::function<void(T)>([resume](T value) {
          if (!*resume) return;
          // Emptied before the call, since resuming may run code that calls the reply again.
          auto once = std::move(*resume);
          *resume = nullptr;
          once(std::move(value));
        }));
      },
      asio::use_awaitable);
}

// The file is removed when the guard ends, unless it was kept.
struct RemoveOnExit {
  std::filesystem::path path;
  ~RemoveOnExit() {
    // Leftovers are in the cache folder or beside the install; failing to
    // remove them harms nothing.
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

// Holds the state and the flows. It must be owned by a shared_ptr, because run() and the callbacks
// take shared or weak references to it.
class StandardUpdater::Session : public std::enable_shared_from_this<Session> {
 public:
  Session(StandardUpdaterSetup setup, UpdaterDelegate& delegate, UpdateUserDriver& driver,
          asio::any_io_executor main, BlockingPool& blocking)
      : setup_(std::move(setup)), delegate_(&delegate), driver_(&driver), main_(std::move(main)), blocking_(blocking) {}

  void start() { started_ = true; }
  bool inProgress() const { return inProgress_; }
  bool canCheck() const { return started_ && !inProgress_; }

  // Called when the updater goes away. The pointers are cleared first, so a flow resumed by the
  // cancellation finds no delegate or driver to call.
  void detach() {
    delegate_ = nullptr;
    driver_ = nullptr;
    if (current_) current_->cancel();
  }

  void begin(asio::awaitable<void> (Session::*flow)()) {
    if (!canCheck()) return;
    // Set before spawning, so a second call is turned away at once and a flow that ends
    // immediately is not marked as running afterwards.
    inProgress_ = true;
    current_ = spawn(main_, run(flow));
  }

 private:
  asio::awaitable<void> run(asio::awaitable<void> (Session::*flow)()) {
    const auto self = shared_from_this();
    try {
      co_await (this->*flow)();
    } catch (const Cancelled&) {
      if (driver_) driver_->dismiss();
    }
    inProgress_ = false;
  }

 public:
  // Public because StandardUpdater passes the flows to begin() as member pointers. A failure here
  // is only logged; the delegate is not told.
  asio::awaitable<void> probe() {
    const Found found = co_await find();
    if (!found) {
      Logger::app().error("Update probe failed: {}", updateErrorName(found.error()));
      co_return;
    }
    report(*found);
  }

  asio::awaitable<void> interactive() {
    if (driver_) driver_->showChecking(cancelCurrent());
    const Found found = co_await find();
    // The updater may have been destroyed during the wait, so driver_ is tested again, as it is
    // after the question and the install.
    if (!driver_) co_return;
    if (!found) {
      Logger::app().error("Update check failed: {}", updateErrorName(found.error()));
      driver_->showError(updateErrorMessage(found.error()));
      co_return;
    }
    report(*found);
    if (!*found) {
      driver_->showUpToDate(setup_.running.version);
      co_return;
    }
    const UpdateOffer offer = **found;
    const UpdateUserDriver::Found shown{offer.displayVersion, offer.notes, setup_.install.has_value()};
    auto ask = [this, &shown](std::function<void(UpdateUserDriver::Choice)> reply) {
      if (driver_) driver_->showUpdateFound(shown, std::move(reply));
    };
    const UpdateUserDriver::Choice choice = co_await replyTo<UpdateUserDriver::Choice>(ask);
    // Past this line setup_.install has a value, which install() and the relaunch rely on without
    // testing it.
    if (choice != UpdateUserDriver::Choice::install || !setup_.install || !driver_) co_return;
    driver_->showInstalling(offer.displayVersion, cancelCurrent());
    const auto installed = co_await install(offer);
    if (!driver_) co_return;
    if (!installed) {
      Logger::app().error("Update install failed: {}", updateErrorName(installed.error()));
      driver_->showError(updateErrorMessage(installed.error()));
      co_return;
    }
    Logger::app().info("Installed update {}", offer.displayVersion);
    auto askRelaunch = [this, &offer](std::function<void(bool)> reply) {
      if (driver_) driver_->showInstalled(offer.displayVersion, std::move(reply));
    };
    const bool relaunch = co_await replyTo<bool>(askRelaunch);
    if (relaunch && setup_.relaunch) setup_.relaunch(setup_.install->executable());
  }

 private:
  std::function<void()> cancelCurrent() {
    // Holds the Session weakly, so a window that keeps the callback does not keep the Session
    // alive, and a click after its end does nothing.
    return [weak = weak_from_this()] {
      if (const auto self = weak.lock(); self && self->current_) self->current_->cancel();
    };
  }

  void report(const std::optional<UpdateOffer>& offer) {
    if (!delegate_) return;
    if (offer) {
      delegate_->didFindValidUpdate(*offer);
    } else {
      delegate_->didNotFindUpdate();
    }
  }

  // An error means the search failed; an empty optional means it worked and nothing newer is on
  // offer.
  asio::awaitable<Found> find() {
    auto fetch = [url = setup_.feedURL, limits = setup_.feedLimits](std::stop_token stop)
        -> std::expected<std::pair<std::string, std::string>, FetchFailure> {
      auto feed = fetchUpdateBytes(url, limits, stop);
      if (!feed) return std::unexpected(feed.error());
      UpdateFetchLimits signatureLimits = limits;
      signatureLimits.maximumBytes = maximumSignatureBytes;
      auto signature = fetchUpdateBytes(url + ".sig", signatureLimits, stop);
      if (!signature) return std::unexpected(signature.error());
      return std::pair{std::move(*feed), std::move(*signature)};
    };
    const auto fetched = co_await blocking_.run(std::move(fetch));
    if (!fetched) {
      // In these two cases the server did answer, but with too much or too little; the other
      // failures are reported as an unreachable server.
      const bool unreadable = fetched.error() == FetchFailure::tooLong || fetched.error() == FetchFailure::truncated;
      co_return Failure(unreadable ? UpdateError::feedUnreadable : UpdateError::serverUnreachable);
    }
    const auto& [feed, signature] = *fetched;
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(feed.data()), feed.size());
    // Checked over the raw bytes before parsing, so a feed without a valid signature does not
    // reach the parser.
    if (!setup_.key.verifies(bytes, signature)) co_return Failure(UpdateError::notVerified);
    const auto items = parseUpdateFeed(feed);
    if (!items) co_return Failure(items.error());
    const auto channels = delegate_ ? delegate_->allowedChannels() : std::set<std::string>{};
    // `newest` points into `items`, which stays alive until the offer is made from it. If that
    // item is unusable the search fails; an older item is not tried.
    const UpdateItem* newest = newestUpdate(*items, setup_.running.build, channels);
    if (!newest) co_return std::optional<UpdateOffer>{};
    auto offer = UpdateOffer::from(*newest);
    if (!offer) co_return Failure(offer.error());
    co_return std::optional<UpdateOffer>(std::move(*offer));
  }

  asio::awaitable<std::expected<void, UpdateError>> install(const UpdateOffer& offer) {
    // Said before the download that could not be installed anyway.
    if (const auto why = setup_.install->whyNotReplaceable()) {
      Logger::app().error("Update not installed: {}", *why);
      co_return Failure(UpdateError::notOwnFolder);
    }
    std::error_code error;
    std::filesystem::create_directories(setup_.downloads, error);
    if (error) co_return Failure(UpdateError::installFailed);
    // Created before the download, so a partial file is removed on failure or cancellation as
    // well. Build 42 gives a name ending in -42.archive.
    RemoveOnExit archive{setup_.downloads / fmt::format("quellmar-{}.archive", offer.build)};
    auto download = [this, &offer, file = archive.path, weak = weak_from_this()](std::stop_token stop) {
      const UpdateFetchLimits limits{.maximumBytes = offer.archiveLength, .stallTimeout = setup_.archiveStallTimeout};
      auto progress = [this, weak, total = offer.archiveLength](std::uint64_t received) {
        // Progress arrives on a pool thread, while the driver belongs to the main thread. The
        // posted call may run after the Session or the updater is gone, hence the weak pointer and
        // the driver test.
        asio::post(main_, [weak, received, total] {
          if (const auto self = weak.lock(); self && self->driver_) self->driver_->showDownloadProgress(received, total);
        });
      };
      auto downloaded = downloadUpdateFile(offer.archiveURL, file, limits, progress, stop);
      if (!downloaded) return downloaded;
      std::error_code sizeError;
      // The fetch limit covers a file that is too long; this catches one that is too short. With
      // 5000 bytes announced and 4999 on disk, the result is truncated, which ends as notVerified.
      if (std::filesystem::file_size(file, sizeError) != offer.archiveLength || sizeError)
        return std::expected<void, FetchFailure>(std::unexpected(FetchFailure::truncated));
      return downloaded;
    };
    const auto downloaded = co_await blocking_.run(std::move(download));
    if (!downloaded) {
      switch (downloaded.error()) {
        case FetchFailure::tooLong:
        case FetchFailure::truncated: co_return Failure(UpdateError::notVerified);
        case FetchFailure::notWritten: co_return Failure(UpdateError::installFailed);
        case FetchFailure::unreachable: co_return Failure(UpdateError::serverUnreachable);
      }
    }
    auto verify = [this, &offer, file = archive.path](std::stop_token) {
      return setup_.key.verifiesFile(file, offer.archiveSignature);
    };
    const bool verified = co_await blocking_.run(std::move(verify));
    if (!verified) co_return Failure(UpdateError::notVerified);
    const auto staging = setup_.install->makeStagingFolder();
    if (!staging) co_return Failure(staging.error());
    // From here on, a return without a swap or a cancellation deletes the staging folder.
    RemoveOnExit staged{*staging};
    auto unpack = [file = archive.path, folder = *staging](std::stop_token) { return unpackUpdateArchive(file, folder); };
    const auto unpacked = co_await blocking_.run(std::move(unpack));
    if (!unpacked) co_return unpacked;
    const auto manifest = InstallManifest::read(*staging);
    if (!manifest) co_return Failure(UpdateError::notVerified);
    // This build comes from the unpacked manifest, not from the feed. If build 120 runs and the
    // feed announces 130 but the archive holds 118, the install stops here.
    if (manifest->build <= setup_.running.build) co_return Failure(UpdateError::notNewer);
    // On failure the guard still has the path and deletes the unpacked build; on success the path
    // is cleared, so files the swap chose to keep stay in place.
    auto swapped = setup_.install->swapIn(*staging);
    // After a swap the staging path holds the old install, which the swap
    // removed as far as it owned it.
    if (swapped) staged.path.clear();
    co_return swapped;
  }

  StandardUpdaterSetup setup_;
  UpdaterDelegate* delegate_;
  UpdateUserDriver* driver_;
  asio::any_io_executor main_;
  BlockingPool& blocking_;
  bool started_ = false;
  bool inProgress_ = false;
  std::optional<Task<void>> current_;
};

StandardUpdater::StandardUpdater(StandardUpdaterSetup setup, UpdaterDelegate& delegate, UpdateUserDriver& driver,
                                 asio::any_io_executor main, BlockingPool& blocking)
    : session_(std::make_shared<Session>(std::move(setup), delegate, driver, std::move(main), blocking)) {}

// Only detaches: a running flow holds its own reference to the Session.
StandardUpdater::~StandardUpdater() { session_->detach(); }

void StandardUpdater::start() {
  assertMainThread();
  session_->start();
}

bool StandardUpdater::sessionInProgress() const {
  assertMainThread();
  return session_->inProgress();
}

bool StandardUpdater::canCheckForUpdates() const {
  assertMainThread();
  return session_->canCheck();
}

void StandardUpdater::checkForUpdateInformation() {
  assertMainThread();
  session_->begin(&Session::probe);
}

void StandardUpdater::checkForUpdates() {
  assertMainThread();
  session_->begin(&Session::interactive);
}

StandardUpdaterSetup StandardUpdater::applicationSetup(std::string feedURL, UpdateSigningKey key,
                                                       std::function<void(const std::filesystem::path&)> relaunch) {
  std::uint64_t build = 0;
  // Text that does not start with a digit leaves the build at 0, so a feed item with a build above
  // 0 then counts as newer.
  std::from_chars(build_info::build, build_info::build + std::char_traits<char>::length(build_info::build), build);
  const auto executable = runningExecutable();
  // When the executable is unknown or not in a self-contained install, updates can be announced
  // but not installed.
  return StandardUpdaterSetup{
      .feedURL = std::move(feedURL),
      .key = key,
      .running = {build_info::version, build},
      .install = executable ? InstallLocation::of(*executable) : std::nullopt,
      .downloads = userCacheFolder() / "quellmar" / "updates",
      .relaunch = std::move(relaunch),
  };
}

}  // namespace quellmar::platform
