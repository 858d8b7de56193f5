#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace quellmar::platform {

// Hands `url` to the desktop's default handler (the browser, for a web
// address) as one argument of xdg-open; no shell reads it. Fails when
// xdg-open cannot be started. Does not wait for the handler.
std::expected<void, std::string> openWithXdgOpen(const std::string& url);

// Moves a file or folder into the user's Trash (the freedesktop Trash, as
// the file manager shows it), so it can be put back.
std::expected<void, std::string> moveToTrash(const std::filesystem::path& item);

}  // namespace quellmar::platform
