/*
 * Serves reads from memory and sends each change through a locked read, merge and replace of the
 * file. change updates settings_ and unsaved_, then save takes the FileLock, reads the file again,
 * lays the unsaved changes over it and writes the result. object therefore answers from what
 * construction loaded plus this copy's own changes, not from what other copies write later.
 * readFile moves an unreadable file out of the way, which only a lock holder may do.
 */
#include "platform/defaults/linux/JsonFileDefaults.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#include "platform/concurrency/MainThread.h"
#include "platform/defaults/DefaultsJson.h"
#include "platform/log/Logger.h"
#include "platform/util/FileContents.h"

namespace quellmar::platform {

namespace {

using namespace std::chrono_literals;

// Another copy holds the lock only while it writes; one that holds it longer
// is stuck, and waiting for it would freeze the main thread.
constexpr auto lockPatience = 2s;
constexpr auto lockRetryInterval = 5ms;

std::string describe(int error) { return std::error_code(error, std::generic_category()).message(); }

// An exclusive flock on a lock file beside the settings, held while it lives.
class FileLock {
 public:
  // A flock belongs to the open file, and each call opens anew, so a second acquire in this
  // process while a lock is alive would wait out lockPatience and fail. Take it once and pass that
  // fact on, as save does with readFile(true).
  static std::expected<FileLock, std::string> acquire(const std::filesystem::path& lockFile) {
    // A failure to make the folder is not lost: open then fails and gives the reason.
    std::error_code ignored;
    std::filesystem::create_directories(lockFile.parent_path(), ignored);
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(describe(errno));
    // Owned before the loop, so each early return closes the descriptor.
    FileLock lock(fd);
    const auto deadline = std::chrono::steady_clock::now() + lockPatience;
    // LOCK_NB makes each try return at once, so the deadline can be checked; 2 s at 5 ms apart
    // gives at most about 400 tries.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) return std::unexpected(describe(errno));
      if (std::chrono::steady_clock::now() >= deadline)
        return std::unexpected("another program holds the settings lock");
      std::this_thread::sleep_for(lockRetryInterval);
    }
    return lock;
  }

  // Leaves -1 behind, so the moved-from lock does not close the descriptor.
  FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileLock& operator=(FileLock&&) = delete;
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // also releases the lock
  }

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_;
};

std::filesystem::path lockFileOf(const std::filesystem::path& file) { return file.string() + ".lock"; }

// "<file>.unreadable-20250102T030405Z", with "-2", "-3", ... after it when
// that name is taken: an older set-aside file is never replaced.
std::expected<std::filesystem::path, std::string> setAside(const std::filesystem::path& file) {
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  const std::string stem = fmt::format("{}.unreadable-{:%Y%m%dT%H%M%SZ}", file.string(), now);
  for (int attempt = 1;; ++attempt) {
    std::filesystem::path target = attempt == 1 ? stem : fmt::format("{}-{}", stem, attempt);
    // RENAME_NOREPLACE makes the check for a taken name and the rename one step; EEXIST leads to
    // the next suffix.
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
    if (errno != EEXIST) return std::unexpected(describe(errno));
  }
}

// A path that runs through something other than a folder also counts as having no file.
bool isMissing(std::error_code error) {
  return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

// The settings as the file holds them; fails with why they cannot be read.
// nullopt inside: no file.
std::expected<std::optional<SettingsFile>, std::string> readSettings(const std::filesystem::path& file) {
  auto bytes = readFileContents(file, maximumSettingsFileSize);
  if (!bytes) {
    if (isMissing(bytes.error())) return std::nullopt;
    if (bytes.error() == std::errc::file_too_large) return std::unexpected("the file is larger than 1 MB");
    return std::unexpected(bytes.error().message());
  }
  auto settings = decodeSettings(*bytes);
  if (!settings) return std::unexpected(settings.error());
  return std::move(*settings);
}

// Stores `value` under `key`, or removes the key when there is none.
void apply(SettingsFile& settings, std::string_view key, const std::optional<DefaultsValue>& value) {
  // Dropped for a set and a removal alike, so the key does not stay behind as raw text beside its
  // new value or after its removal.
  if (const auto other = settings.otherKeys.find(key); other != settings.otherKeys.end()) settings.otherKeys.erase(other);
  if (value)
    settings.values.insert_or_assign(std::string(key), *value);
  else if (const auto found = settings.values.find(key); found != settings.values.end())
    settings.values.erase(found);
}

}  // namespace

JsonFileDefaults::JsonFileDefaults(std::filesystem::path file) : file_(std::move(file)) {
  // Without the lock the file is still read, but an unreadable one stays where it is. A missing or
  // unreadable file leaves settings_ empty.
  auto lock = FileLock::acquire(lockFileOf(file_));
  if (auto read = readFile(lock.has_value()); read && *read) settings_ = std::move(**read);
}

std::expected<std::optional<SettingsFile>, std::string> JsonFileDefaults::readFile(bool holdsLock) {
  auto read = readSettings(file_);
  if (read) return read;
  const std::string why = read.error();
  // Only the holder of the lock may move the file: another copy may be
  // replacing it with a good one right now.
  std::expected<std::filesystem::path, std::string> keptAt = std::unexpected("the settings lock is not held");
  if (holdsLock) keptAt = setAside(file_);
  if (!keptAt) {
    Logger::app().error("Could not read the settings at {} ({}), nor set them aside: {}", file_.string(), why,
                        keptAt.error());
    problems_.unreadableFile(file_);
    // An error, unlike nullopt, stops save before it writes over a file that is still in place.
    return std::unexpected(fmt::format("the unreadable file {} could not be set aside ({})", file_.string(),
                                       keptAt.error()));
  }
  Logger::app().error("Could not read the settings at {} ({}); kept them at {}", file_.string(), why,
                      keptAt->string());
  problems_.unreadableFile(*keptAt);
  return std::nullopt;
}

std::optional<DefaultsValue> JsonFileDefaults::object(std::string_view key) const {
  assertMainThread();
  const auto found = settings_.values.find(key);
  if (found == settings_.values.end()) return std::nullopt;
  return found->second;
}

void JsonFileDefaults::set(std::string_view key, DefaultsValue value) {
  assertMainThread();
  change(key, std::move(value));
}

void JsonFileDefaults::remove(std::string_view key) {
  assertMainThread();
  change(key, std::nullopt);
}

void JsonFileDefaults::setProblemReporter(ProblemReporter reporter) {
  assertMainThread();
  problems_.setReporter(std::move(reporter));
}

void JsonFileDefaults::change(std::string_view key, std::optional<DefaultsValue> value) {
  // Memory comes first, so object returns the new value even when saving fails. unsaved_ keeps
  // just the latest change per key.
  apply(settings_, key, value);
  unsaved_.insert_or_assign(std::string(key), std::move(value));
  if (auto saved = save(); !saved) {
    Logger::app().error("Could not save the settings to {}: {}", file_.string(), saved.error());
    problems_.failedWrite(saved.error());
  }
}

std::expected<void, std::string> JsonFileDefaults::save() {
  // Held until return, so no other copy that takes this lock can write between the read and the
  // replacement and lose its keys.
  auto lock = FileLock::acquire(lockFileOf(file_));
  if (!lock) return std::unexpected(lock.error());
  auto read = readFile(true);
  if (!read) return std::unexpected(read.error());
  // Without a readable file this copy's view is all there is.
  SettingsFile merged = *read ? std::move(**read) : settings_;
  for (const auto& [key, value] : unsaved_) apply(merged, key, value);
  auto text = encodeSettings(merged);
  if (!text) return std::unexpected(text.error());
  if (auto written = writeFileAtomically(file_, *text); !written) return std::unexpected(written.error().message());
  // Reached only after the write succeeded. If saving a fails and b is set next, a is still listed
  // here and that save writes both.
  unsaved_.clear();
  return {};
}

}  // namespace quellmar::platform
