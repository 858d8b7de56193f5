#pragma once

#include <filesystem>
#include <optional>

namespace quellmar::platform {

// Where the application's shipped files (Acknowledgements.txt) lie:
// share/quellmar beside the folder of the running program, so both an
// installed copy (/usr/bin → /usr/share/quellmar) and the build tree
// find theirs. None when the program has no stable path.
std::optional<std::filesystem::path> resourceFolder();

}  // namespace quellmar::platform
