#pragma once

// What the field hosts share: their options and the lines of their control
// FIFO. Kept free of any toolkit so GTK 3, GTK 4 and Qt hosts read them alike.
//
// Control lines (one per line, UTF-8):
//   text <file>          replace the field's text with the file's contents
//   select <start> <end> select UTF-16 offsets [start, end) (equal: caret)
//   freeze <ms>          block the host's main loop for ms milliseconds
//   dump <file>          write "<selection start> <selection end>\n<text>"
//                        (UTF-16 offsets) to the file, atomically
//   quit
#include <cstdint>
#include <optional>
#include <string>

namespace quellmar::testing {

// pasteOnly: a text view whose accessible text can be read and selected
// but not edited (no EditableText), as some editors have; Qt only.
enum class FieldKind { entry, view, password, readOnly, pasteOnly };

struct FieldHostOptions {
  FieldKind kind = FieldKind::entry;
  std::string textFile;
  std::string controlFifo;
  std::string readyFile;
  // GTK 3 only: the field says it is a terminal.
  bool terminalRole = false;
  // GTK only: where each change of the field appends its CLOCK_MONOTONIC
  // time in nanoseconds, one line each.
  std::string changesFile;
  // GTK only: text typed into the field once it has taken its first
  // replacement (its second change: a deletion, then an insertion), at the
  // caret as the user's keys would, or at the start as another program.
  std::string typedAfterEdit;
  bool typedAtStart = false;
  // GTK only: the field refuses an insertion holding anything but ASCII,
  // as some form fields do.
  bool asciiOnly = false;
};

// Parses argv; exits with a message on a bad option.
FieldHostOptions parseFieldHostOptions(int argc, char** argv);

struct ControlCommand {
  enum class Kind { text, select, freeze, dump, quit } kind;
  std::string path;
  std::int64_t first = 0;
  std::int64_t second = 0;
};

std::optional<ControlCommand> parseControlLine(const std::string& line);

std::string readFile(const std::string& path);
// Writes through a temporary file and a rename, so a reader never sees half.
void writeFileAtomically(const std::string& path, const std::string& contents);
// "<start> <end>\n<text>" for a dump; offsets in UTF-16 units.
std::string dumpOf(const std::string& utf8, std::int64_t utf16Start, std::int64_t utf16End);

// Offsets between UTF-16 units and code points of a UTF-8 text.
std::int64_t codePointsBefore(const std::string& utf8, std::int64_t utf16Offset);
std::int64_t utf16Before(const std::string& utf8, std::int64_t codePoints);

// Reads whole lines from a non-blocking FIFO descriptor and hands each on.
class ControlReader {
 public:
  explicit ControlReader(int fd) : fd_(fd) {}
  // Call when the descriptor is readable; returns false at end of input.
  template <class OnLine>
  bool drain(OnLine&& onLine);

 private:
  bool readSome();
  int fd_;
  std::string pending_;
};

template <class OnLine>
bool ControlReader::drain(OnLine&& onLine) {
  const bool open = readSome();
  for (auto newline = pending_.find('\n'); newline != std::string::npos; newline = pending_.find('\n')) {
    const auto line = pending_.substr(0, newline);
    pending_.erase(0, newline + 1);
    onLine(line);
  }
  return open;
}

// Opens the FIFO for reading without blocking (and for writing too, so it
// never reports end of input while the test has it closed).
int openControlFifo(const std::string& path);

}  // namespace quellmar::testing
