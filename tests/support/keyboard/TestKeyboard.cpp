// The tests' keyboard: stays plugged into the compositor's seat and sends
// the keys of each command line read from standard input (KeyStrokes.h),
// then appends the line to the --done file, so a test knows its keys are in.
//
//   quellmar_test_keyboard --compositor sway|kwin|gnome --done FILE
#include "KeyStrokes.h"
#include "MutterKeySink.h"
#include "WaylandKeySink.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  using namespace quellmar::testing;
  std::string compositor;
  std::string done;
  for (int index = 1; index + 1 < argc; index += 2) {
    const std::string option = argv[index];
    if (option == "--compositor") compositor = argv[index + 1];
    if (option == "--done") done = argv[index + 1];
  }
  if (compositor.empty() || done.empty()) {
    std::cerr << "usage: quellmar_test_keyboard --compositor sway|kwin|gnome --done FILE\n";
    return 2;
  }
  std::string error;
  const auto sink = compositor == "gnome" ? makeMutterKeySink(error) : makeWaylandKeySink(error);
  if (!sink) {
    std::cerr << "quellmar_test_keyboard: " << error << "\n";
    return 1;
  }
  std::ofstream acknowledged(done, std::ios::app);
  for (std::string line; std::getline(std::cin, line);) {
    if (line.empty()) continue;
    const auto strokes = keyStrokesOf(line);
    if (!strokes) {
      std::cerr << "quellmar_test_keyboard: not a command: " << line << "\n";
      acknowledged << "error " << line << std::endl;
      continue;
    }
    if (!sink->send(*strokes)) {
      std::cerr << "quellmar_test_keyboard: the compositor did not take: " << line << "\n";
      return 1;
    }
    acknowledged << "sent " << line << std::endl;
  }
  return 0;
}
