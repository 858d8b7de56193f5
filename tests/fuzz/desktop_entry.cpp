// Desktop entry files: any content gives an application or none, and a
// name that is shown holds no control character and is not blank.
#include <cstdint>
#include <string_view>

#include "platform/workspace/linux/DesktopEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto entry = quellmar::platform::parseDesktopEntry({reinterpret_cast<const char*>(data), size});
  if (!entry) return 0;
  const std::u16string& name = entry->displayName;
  if (name.empty() || name.front() == u' ' || name.back() == u' ') __builtin_trap();
  for (const char16_t c : name)
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) __builtin_trap();
  return 0;
}
