#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quellmar::platform {

// A hub repository identifier, "namespace/name".
struct RepoId {
  std::string namespaceName;
  std::string name;

  // Splits once at the first "/"; both sides must be non-empty, so the
  // name keeps any later "/".
  static std::optional<RepoId> parse(std::string_view text);

  std::string text() const;
  // The repository's folder in the hub cache: "models--" + the identifier
  // with every "/" replaced by "--".
  std::string cacheFolderName() const;

  bool operator==(const RepoId&) const = default;
};

}  // namespace quellmar::platform
