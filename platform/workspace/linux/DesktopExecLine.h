#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellmar::platform {

// The text to write after "Exec=" in a desktop entry file so that it runs
// `program` without arguments: the path in double quotes with the quote,
// backquote, dollar and backslash escaped and % doubled, then the file's
// string escape applied to every backslash. A path with a % is run through
// env: GLib looks a program up before it expands "%%", so it would find no
// such file and refuse the whole entry. None for a path that is not UTF-8
// or holds a control character (a newline would end the line and start a
// key of its own).
std::optional<std::string> execLineRunning(const std::filesystem::path& program);

// The arguments of an Exec value whose string escapes are already undone:
// split at blanks outside double quotes; inside them a backslash escapes
// " ` $ and \. "%%" is a percent sign; other field codes (%f, %U, ...) are
// dropped. None for a quote left open.
std::optional<std::vector<std::string>> execArguments(std::string_view exec);

// The file an Exec value runs: its program (past "env" and its NAME=VALUE
// settings) when that is an absolute path, else the first file of that
// name in a folder of $PATH that may be run. None without a program or
// such a file.
std::optional<std::filesystem::path> execProgram(std::string_view exec);

}  // namespace quellmar::platform
