/*
 * Writes and reads the Exec value of a desktop entry. execLineRunning builds the text for a
 * program's path, with the file's string escape on top; execArguments splits a value from which
 * that outer escape has already been removed. execProgram takes the first argument from that split
 * and has programFile find it on disk, looking past a leading env.
 */
#include "platform/workspace/linux/DesktopExecLine.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/text/Utf.h"
#include "platform/util/Environment.h"

namespace quellmar::platform {

namespace {

// The cast keeps UTF-8 bytes above 0x7F from being negative, and so below 0x20, where char is
// signed.
bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// Text that does not survive the round trip byte for byte is not UTF-8.
bool isUtf8(std::string_view text) { return text::toUtf8(text::fromUtf8(text)) == text; }

}  // namespace

std::optional<std::string> execLineRunning(const std::filesystem::path& program) {
  const std::string& path = program.native();
  if (std::ranges::any_of(path, isControl) || !isUtf8(path)) return std::nullopt;
  std::string quoted = path.find('%') == std::string::npos ? "\"" : "env \"";
  for (const char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
    if (c == '%') quoted.push_back('%');
  }
  quoted.push_back('"');
  // The file's own escape comes last: a backslash there is read as "\\".
  std::string line;
  // For example, /a$b is "/a\$b" after quoting and "/a\\$b" in the file; a backslash in the path
  // ends up as four.
  for (const char c : quoted) {
    if (c == '\\') line.push_back('\\');
    line.push_back(c);
  }
  return line;
}

std::optional<std::vector<std::string>> execArguments(std::string_view exec) {
  std::vector<std::string> arguments;
  // None between arguments, which differs from an empty one: "" in quotes yields an empty
  // argument, while a lone %f yields no argument.
  std::optional<std::string> current;
  bool quoted = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    // Handled before the quotes, so percent codes work the same inside and outside them. A % at
    // the very end is kept as a plain character.
    if (c == '%' && i + 1 < exec.size()) {
      if (exec[++i] == '%') current = current.value_or("") + '%';
      continue;  // a field code expands to nothing here
    }
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < exec.size() && std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
        // The opening quote has given current a value, so it can be dereferenced throughout the
        // quoted part.
        current->push_back(exec[++i]);
      } else {
        current->push_back(c);
      }
      continue;
    }
    if (c == ' ' || c == '\t') {
      if (current) arguments.push_back(*std::exchange(current, std::nullopt));
    } else if (c == '"') {
      quoted = true;
      current = current.value_or("");
    } else {
      current = current.value_or("") + c;
    }
  }
  if (quoted) return std::nullopt;
  if (current) arguments.push_back(std::move(*current));
  return arguments;
}

namespace {

std::optional<std::filesystem::path> programFile(const std::filesystem::path& program) {
  if (program.is_absolute()) return program;
  if (program.empty() || program.has_parent_path()) return std::nullopt;  // relative to nothing in particular
  for (const std::filesystem::path folder : colonSeparatedItems(environmentVariable("PATH"))) {
    std::filesystem::path candidate = folder / program;
    std::error_code error;
    // Folders pass the X_OK test as well, hence the check for a regular file.
    if (folder.is_absolute() && std::filesystem::is_regular_file(candidate, error) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> execProgram(std::string_view exec) {
  const auto arguments = execArguments(exec);
  if (!arguments || arguments->empty()) return std::nullopt;
  auto program = arguments->begin();
  if (const auto env = programFile(*program); env && env->filename() == "env") {
    // Steps over env itself first, then over each setting: env A=1 B=2 prog stops at prog.
    do ++program;
    while (program != arguments->end() && program->find('=') != std::string::npos);
    if (program == arguments->end()) return std::nullopt;
  }
  return programFile(*program);
}

}  // namespace quellmar::platform
