#pragma once

#include <expected>
#include <filesystem>

#include "platform/updates/UpdateError.h"

namespace quellmar::platform {

// Unpacks a tar archive (compressed or not) into the empty folder `staging`.
// Refuses (notVerified) absolute entries, entries with "..", links whose
// target lies outside the folder (as written, or once every link of the
// archive is followed), and devices, pipes and sockets; set-id
// bits are never restored. installFailed when the archive is corrupt or the
// disk refuses. On failure the folder may hold part of the archive.
std::expected<void, UpdateError> unpackUpdateArchive(const std::filesystem::path& archive,
                                                     const std::filesystem::path& staging);

}  // namespace quellmar::platform
