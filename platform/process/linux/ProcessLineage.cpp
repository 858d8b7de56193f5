#include "platform/process/linux/ProcessLineage.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace quellmar::platform {

namespace {

// More parents than a process tree of this kind has between an
// application and its helpers.
constexpr int maximumGenerations = 64;

}  // namespace

std::optional<pid_t> parentProcess(pid_t process) {
  if (process <= 0) return std::nullopt;
  std::ifstream file("/proc/" + std::to_string(process) + "/stat");
  const std::string stat{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // "pid (name) state ppid ...": the name may hold spaces and parentheses.
  const auto nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos || nameEnd + 4 >= stat.size()) return std::nullopt;
  const auto fields = stat.data() + nameEnd + 4;  // past ") S "
  pid_t parent = 0;
  const auto [end, error] = std::from_chars(fields, stat.data() + stat.size(), parent);
  if (error != std::errc{} || end == fields || parent <= 0) return std::nullopt;
  return parent;
}

bool descendsFrom(pid_t process, pid_t ancestor) {
  if (ancestor <= 0) return false;
  auto current = parentProcess(process);
  for (int generation = 0; current && generation < maximumGenerations; ++generation) {
    if (*current == ancestor) return true;
    current = parentProcess(*current);
  }
  return false;
}

}  // namespace quellmar::platform
