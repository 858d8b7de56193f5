#include "platform/hub/HubError.h"

#include <fmt/core.h>

#include <array>
#include <utility>

namespace quellmar::platform {
namespace {

constexpr std::array<std::pair<HubErrorKind, std::string_view>, 9> kindNames{{
    {HubErrorKind::invalidListing, "invalidListing"},
    {HubErrorKind::unsafeName, "unsafeName"},
    {HubErrorKind::missingMetadata, "missingMetadata"},
    {HubErrorKind::httpStatus, "httpStatus"},
    {HubErrorKind::tooManyRedirects, "tooManyRedirects"},
    {HubErrorKind::incompleteBody, "incompleteBody"},
    {HubErrorKind::hashMismatch, "hashMismatch"},
    {HubErrorKind::network, "network"},
    {HubErrorKind::fileSystem, "fileSystem"},
}};

}  // namespace

std::string_view rawValue(HubErrorKind kind) {
  for (const auto& [k, name] : kindNames)
    if (k == kind) return name;
  return "unknown";
}

HubError::HubError(HubErrorKind kind, std::string_view detail, long httpStatus)
    : std::runtime_error(fmt::format("{}: {}", rawValue(kind), detail)),
      kind_(kind),
      httpStatus_(httpStatus) {}

}  // namespace quellmar::platform
