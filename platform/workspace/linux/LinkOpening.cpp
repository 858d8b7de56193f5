#include "platform/workspace/LinkOpening.h"

#include <gio/gio.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <memory>
#include <thread>

extern char** environ;

namespace quellmar::platform {

std::expected<void, std::string> openLink(const std::string& url) {
  char program[] = "xdg-open";
  std::string argument = url;
  char* arguments[] = {program, argument.data(), nullptr};
  pid_t child = 0;
  if (const int error = ::posix_spawnp(&child, program, nullptr, nullptr, arguments, environ); error != 0)
    return std::unexpected(std::string("xdg-open could not be started: ") + std::strerror(error));
  // Reaped apart, so that a handler that takes its time holds nothing up.
  std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
  return {};
}

std::expected<void, std::string> moveToTrash(const std::filesystem::path& item) {
  const std::unique_ptr<GFile, decltype(&g_object_unref)> file(g_file_new_for_path(item.c_str()), g_object_unref);
  GError* error = nullptr;
  if (g_file_trash(file.get(), nullptr, &error)) return {};
  std::string reason = error ? error->message : "unknown error";
  g_clear_error(&error);
  return std::unexpected(std::move(reason));
}

}  // namespace quellmar::platform
