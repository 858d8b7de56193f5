// The autostart entry, read at every launch: any content reads as enabled
// or not, never a crash. Enabled needs an entry whose Exec runs this
// executable; a file over the desktop-entry bound is never read.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

#include "platform/loginitem/linux/AutostartLoginItem.h"
#include "platform/workspace/linux/DesktopEntryKeys.h"
#include "tests/fuzz/DroppedLines.h"
#include "tests/support/TemporaryFolder.h"

using namespace quellmar::platform;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setSystemLogSink(std::make_unique<DroppedLines>());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const quellmar::TemporaryFolder folder;
  static const std::filesystem::path executable = [] {
    const auto program = folder.path() / "bin" / "quellmar";
    std::filesystem::create_directories(program.parent_path());
    std::ofstream(program) << "#!/bin/sh\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return program;
  }();
  const auto user = folder.path() / "autostart";
  std::filesystem::create_directories(user);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(user / "dev.kestrov.quellmar.desktop", std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

  const AutostartLoginItem item("dev.kestrov.quellmar", executable, {user, {}});
  const int status = item.status();
  if (status != LoginItemService::notRegistered && status != LoginItemService::enabled) __builtin_trap();
  if (status == LoginItemService::enabled) {
    if (size > maximumDesktopEntry_bytes) __builtin_trap();
    if (!desktopEntryKeys(bytes).contains("Exec")) __builtin_trap();
  }
  return 0;
}
