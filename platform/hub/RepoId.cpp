/*
 * Splits a repository identifier into its two parts and rebuilds it as text or as a cache folder
 * name.
 */
#include "platform/hub/RepoId.h"

namespace quellmar::platform {

std::optional<RepoId> RepoId::parse(std::string_view text) {
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  auto namespaceName = text.substr(0, slash);
  auto name = text.substr(slash + 1);
  if (namespaceName.empty() || name.empty()) return std::nullopt;
  return RepoId{std::string(namespaceName), std::string(name)};
}

std::string RepoId::text() const { return namespaceName + "/" + name; }

std::string RepoId::cacheFolderName() const {
  std::string folder = "models";
  // The "/" put in front becomes the separator after "models": "org/name" gives
  // "models--org--name".
  for (char c : "/" + text()) {
    if (c == '/')
      folder += "--";
    else
      folder += c;
  }
  return folder;
}

}  // namespace quellmar::platform
