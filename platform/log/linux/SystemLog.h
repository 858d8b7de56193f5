#pragma once

#include <filesystem>
#include <memory>

#include "platform/log/LogSink.h"

namespace quellmar::platform {

inline const std::filesystem::path journalSocket = "/run/systemd/journal/socket";

// The journal when `socket` is a listening journal socket, else standard error.
std::unique_ptr<LogSink> makeSystemLogSink(const std::filesystem::path& socket = journalSocket);

// Sends every line of the running system to makeSystemLogSink().
void installSystemLogSink();

}  // namespace quellmar::platform
