/*
 * Passes links to xdg-open in a child process and files to the Trash through GIO, reporting
 * failures as text. Success for a link means only that xdg-open was started; its exit status is
 * dropped.
 */
#include "platform/workspace/linux/LinkOpening.h"

#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <memory>
#include <thread>

extern char** environ;

namespace quellmar::platform {

std::expected<void, std::string> openWithXdgOpen(const std::string& url) {
  char program[] = "xdg-open";
  // The argument array takes pointers to mutable characters, so the text is copied.
  std::string argument = url;
  char* arguments[] = {program, argument.data(), nullptr};
  // The application blocks its termination signals; the handler must not inherit that.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  // Without this flag the empty signal mask set above would be ignored.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t child = 0;
  // The error number is the return value; errno is not used.
  const int error = ::posix_spawnp(&child, program, nullptr, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return std::unexpected(std::string("xdg-open could not be started: ") + std::strerror(error));
  // Reaped apart, so that a handler that takes its time holds nothing up.
  std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
  return {};
}

std::expected<void, std::string> moveToTrash(const std::filesystem::path& item) {
  const std::unique_ptr<GFile, decltype(&g_object_unref)> file(g_file_new_for_path(item.c_str()), g_object_unref);
  GError* error = nullptr;
  if (g_file_trash(file.get(), nullptr, &error)) return {};
  // The message belongs to the GError, so it is copied before g_clear_error frees it.
  std::string reason = error ? error->message : "unknown error";
  g_clear_error(&error);
  return std::unexpected(std::move(reason));
}

}  // namespace quellmar::platform
