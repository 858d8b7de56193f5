/*
 * Turns a field host's command line and control lines into plain structs, and does the file and
 * offset work that its commands need. A host parses its options first, then gives the descriptor
 * from openControlFifo to a ControlReader. There readSome gathers bytes in pending_, drain cuts
 * them into lines, and parseControlLine makes a command of each. Dumps leave through dumpOf and
 * writeFileAtomically. Bad options and a FIFO that cannot be opened end the process with status 2,
 * while a malformed control line only yields nullopt.
 */
#include "FieldHostControl.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace quellmar::testing {

namespace {

[[noreturn]] void usage(const char* message) {
  std::fprintf(stderr,
               "%s\nusage: field-host --kind entry|view|password|readonly --control FIFO --ready FILE "
               "[--text-file FILE] [--terminal-role] [--changes-file FILE] [--type-after-edit TEXT] "
               "[--insert-after-edit TEXT] [--ascii-only]\n",
               message);
  std::exit(2);
}

// The length in bytes of the UTF-8 sequence that starts with `lead`.
int sequenceLength(unsigned char lead) {
  // The high bits of the lead byte give the length: 0xC3 >> 5 is 0x6, so 2 bytes. Whatever matches
  // no test counts as 4, even a continuation byte, so callers must pass valid UTF-8 and stay on
  // sequence boundaries.
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  return 4;
}

}  // namespace

FieldHostOptions parseFieldHostOptions(int argc, char** argv) {
  FieldHostOptions options;
  for (int index = 1; index < argc; ++index) {
    const std::string option = argv[index];
    auto value = [&]() -> std::string {
      if (index + 1 >= argc) usage(("missing value of " + option).c_str());
      // Moving index here makes the loop skip the value, which is taken as it stands even if it
      // begins with dashes.
      return argv[++index];
    };
    if (option == "--kind") {
      const auto kind = value();
      if (kind == "entry") options.kind = FieldKind::entry;
      else if (kind == "view") options.kind = FieldKind::view;
      else if (kind == "password") options.kind = FieldKind::password;
      else if (kind == "readonly") options.kind = FieldKind::readOnly;
      else if (kind == "pasteonly") options.kind = FieldKind::pasteOnly;
      else usage(("unknown kind " + kind).c_str());
    } else if (option == "--text-file") {
      options.textFile = value();
    } else if (option == "--control") {
      options.controlFifo = value();
    } else if (option == "--ready") {
      options.readyFile = value();
    } else if (option == "--terminal-role") {
      options.terminalRole = true;
    } else if (option == "--changes-file") {
      options.changesFile = value();
    } else if (option == "--type-after-edit" || option == "--insert-after-edit") {
      options.typedAfterEdit = value();
      // Both options fill the same text, so if both are given the later one decides the text and
      // the place.
      options.typedAtStart = option == "--insert-after-edit";
    } else if (option == "--ascii-only") {
      options.asciiOnly = true;
    } else if (option.starts_with("--g") || option.starts_with("-platform")) {
      // toolkit options pass through
    } else {
      usage(("unknown option " + option).c_str());
    }
  }
  // Checked after the loop, so the options may come in any order.
  if (options.controlFifo.empty() || options.readyFile.empty()) usage("--control and --ready are required");
  return options;
}

std::optional<ControlCommand> parseControlLine(const std::string& line) {
  std::istringstream words(line);
  std::string verb;
  words >> verb;
  // Quit is the preset kind: the verb "quit" passes every branch below and returns this unchanged.
  ControlCommand command{ControlCommand::Kind::quit, {}, 0, 0};
  if (verb == "text" || verb == "dump") {
    command.kind = verb == "text" ? ControlCommand::Kind::text : ControlCommand::Kind::dump;
    // The path is the rest of the line, so it may hold spaces: "text /tmp/a b" gives "/tmp/a b".
    // With nothing after the verb the read fails and the path stays empty.
    std::getline(words >> std::ws, command.path);
    if (command.path.empty()) return std::nullopt;
  } else if (verb == "select") {
    command.kind = ControlCommand::Kind::select;
    if (!(words >> command.first >> command.second)) return std::nullopt;
  } else if (verb == "freeze") {
    command.kind = ControlCommand::Kind::freeze;
    if (!(words >> command.first)) return std::nullopt;
  } else if (verb != "quit") {
    return std::nullopt;
  }
  return command;
}

std::string readFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string, with no error reported.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFileAtomically(const std::string& path, const std::string& contents) {
  const auto temporary = path + ".part";
  {
    // The inner scope closes the stream, and so flushes it, before the rename makes the file
    // visible under its final name.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << contents;
  }
  std::rename(temporary.c_str(), path.c_str());
}

std::string dumpOf(const std::string& utf8, std::int64_t utf16Start, std::int64_t utf16End) {
  return std::to_string(utf16Start) + " " + std::to_string(utf16End) + "\n" + utf8;
}

// In "a😀b" offset 3 gives 2 code points. An offset inside a surrogate pair, here 2, also gives 2,
// as the whole character is counted; one past the end gives the length of the text.
std::int64_t codePointsBefore(const std::string& utf8, std::int64_t utf16Offset) {
  std::int64_t units = 0;
  std::int64_t points = 0;
  for (std::size_t index = 0; index < utf8.size() && units < utf16Offset; ++points) {
    const int length = sequenceLength(static_cast<unsigned char>(utf8[index]));
    // Four bytes encode a character above U+FFFF, which takes a surrogate pair in UTF-16.
    units += length == 4 ? 2 : 1;
    index += static_cast<std::size_t>(length);
  }
  return points;
}

std::int64_t utf16Before(const std::string& utf8, std::int64_t codePoints) {
  std::int64_t units = 0;
  std::size_t index = 0;
  for (std::int64_t points = 0; points < codePoints && index < utf8.size(); ++points) {
    const int length = sequenceLength(static_cast<unsigned char>(utf8[index]));
    units += length == 4 ? 2 : 1;
    index += static_cast<std::size_t>(length);
  }
  return units;
}

bool ControlReader::readSome() {
  char buffer[4096];
  for (;;) {
    const auto got = ::read(fd_, buffer, sizeof buffer);
    if (got > 0) {
      // A line whose newline has not arrived yet waits in pending_ for a later call.
      pending_.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got == 0) return false;
    // EAGAIN means the FIFO is empty for now, not closed. After EINTR the unread bytes stay in the
    // FIFO for the next call.
    return errno == EAGAIN || errno == EINTR;
  }
}

int openControlFifo(const std::string& path) {
  // O_NONBLOCK is what ends the loop of readSome: on an empty FIFO read fails with EAGAIN instead
  // of stalling the host's main loop.
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), std::strerror(errno));
    std::exit(2);
  }
  return fd;
}

}  // namespace quellmar::testing
