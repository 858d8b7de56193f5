// Settings files: any content is read or refused with a reason, never a
// crash. What is read keeps every key of the file through an encode and a
// second read, and a real file changed by one set() keeps every other key
// as it was (an unreadable one is set aside whole).
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/defaults/DefaultsJson.h"
#include "platform/defaults/linux/JsonFileDefaults.h"
#include "platform/util/FileContents.h"
#include "tests/fuzz/DroppedLines.h"
#include "tests/support/TemporaryFolder.h"

using namespace quellmar::platform;

namespace {

constexpr std::string_view changedKey = "fuzzChangedKey";

std::set<std::string> keysOf(const SettingsFile& settings) {
  std::set<std::string> keys;
  for (const auto& [key, value] : settings.values) keys.insert(key);
  for (const auto& [key, text] : settings.otherKeys) keys.insert(key);
  return keys;
}

// The keys of the document as the JSON parser reads it.
std::set<std::string> keysInDocument(std::string_view bytes) {
  std::set<std::string> keys;
  const auto document = nlohmann::json::parse(bytes, nullptr, false);
  for (const auto& [key, value] : document.items()) keys.insert(key);
  return keys;
}

// The file after JsonFileDefaults made one change to it.
void checkOneChange(std::string_view bytes, const std::expected<SettingsFile, std::string>& read) {
  static const quellmar::TemporaryFolder folder;
  std::filesystem::remove_all(folder.path() / "quellmar");
  std::filesystem::create_directories(folder.path() / "quellmar");
  const auto file = folder.path() / "quellmar" / "settings.json";
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  {
    JsonFileDefaults defaults(file);
    defaults.setProblemReporter([](const std::u16string&) {});
    defaults.set(changedKey, DefaultsValue::integer(1));
  }
  const auto after = readFileContents(file, maximumSettingsFileSize);
  if (!after) __builtin_trap();
  const auto written = decodeSettings(*after);
  if (!written) __builtin_trap();
  SettingsFile expected = read ? *read : SettingsFile{};
  expected.otherKeys.erase(std::string(changedKey));
  expected.values.insert_or_assign(std::string(changedKey), DefaultsValue::integer(1));
  // An encode that fails (too large) leaves the file as it was.
  if (*written != expected && !(read && *after == bytes)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setSystemLogSink(std::make_unique<DroppedLines>());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto read = decodeSettings(bytes);
  if (read) {
    if (keysOf(*read) != keysInDocument(bytes)) __builtin_trap();
    const auto text = encodeSettings(*read);
    if (text && decodeSettings(*text) != read) __builtin_trap();
  }
  checkOneChange(bytes, read);
  return 0;
}
