#pragma once

#include <optional>
#include <sys/types.h>

namespace quellmar::platform {

// The parent of a running process, from /proc; none when the process is
// gone or has no parent we may see.
std::optional<pid_t> parentProcess(pid_t process);

// Whether `process` was started by `ancestor`, directly or through helpers
// in between (a sandbox launcher, a bus proxy): `ancestor` is among its
// parents. A process does not descend from itself.
bool descendsFrom(pid_t process, pid_t ancestor);

}  // namespace quellmar::platform
