#pragma once

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace quellmar::testing {

// One type of a copy another application made.
struct ClipboardContents {
  const char* name;
  std::string type;
  std::string data;
};

inline void PrintTo(const ClipboardContents& contents, std::ostream* out) { *out << contents.name; }

inline std::string randomBytes(std::size_t size) {
  std::mt19937 generator(7);
  std::string bytes(size, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

// What clipboards hold, from plain text to an image over a megabyte, which
// travels in many pieces.
inline std::vector<ClipboardContents> typicalClipboardContents() {
  return {{"PlainText", "text/plain", "plain text\nwith lines"},
          {"Html", "text/html", "<p>caf\xc3\xa9 <b>bold</b></p>"},
          {"PngOverAMegabyte", "image/png", randomBytes(3 << 20)}};
}

}  // namespace quellmar::testing
