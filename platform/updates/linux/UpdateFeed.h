#pragma once

#include <cstddef>
#include <expected>
#include <string_view>
#include <vector>

#include "platform/updates/UpdateError.h"
#include "platform/updates/UpdateItem.h"

namespace quellmar::platform {

// The update feed: RSS 2.0 whose items carry, in the namespace
// updateFeedNamespace, a build number <build>, a display version
// <version> and an optional <channel>; the item's <description> holds its
// notes as plain text, and its one <enclosure> the archive's url, length and
// (in the same namespace) signature.
inline constexpr std::string_view updateFeedNamespace = "urn:dev.kestrov.quellmar:update";
inline constexpr std::size_t maximumFeedBytes = 1024 * 1024;

// Reads the items of a feed whose signature was already checked, with Qt's
// XML reader (so beside the adapters: the portable library has no Qt).
// Refuses (feedUnreadable) a feed over maximumFeedBytes, bytes that are not
// UTF-8 or declare another encoding, any document type declaration (so no
// entity can be defined, let alone expanded), malformed XML, a root other
// than <rss>, and an item without a decimal build number or with two
// enclosures.
std::expected<std::vector<UpdateItem>, UpdateError> parseUpdateFeed(std::string_view bytes);

}  // namespace quellmar::platform
