#include "platform/updates/InstallManifest.h"

#include <nlohmann/json.hpp>

#include "platform/util/FileContents.h"

namespace quellmar::platform {

std::optional<InstallManifest> InstallManifest::read(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / installManifestName;
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error))) return std::nullopt;
  const auto contents = readFileContents(file, 4096);
  if (!contents) return std::nullopt;
  const auto json = nlohmann::json::parse(*contents, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  const auto version = json.find("version");
  const auto build = json.find("build");
  if (version == json.end() || !version->is_string() || build == json.end() || !build->is_number_unsigned())
    return std::nullopt;
  return InstallManifest{version->get<std::string>(), build->get<std::uint64_t>()};
}

}  // namespace quellmar::platform
