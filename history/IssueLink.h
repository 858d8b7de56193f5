#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/bundle/BuildInfo.h"

namespace quellmar {

inline constexpr std::size_t issueLinkLimit = 6000;

// The tracker's new-issue link with the title and, when given, the body
// filled in: `address` (ending in "?") then "title=…" and "&body=…", each
// value percent-encoded so that only the unreserved characters stay. None
// when the link would be longer than 6000 characters or is not a link.
std::optional<std::string> issueURL(std::u16string_view title, std::optional<std::u16string_view> body,
                                    std::string_view address = platform::build_info::newIssueAddress);

// The link with the title alone; a title too long for the link is cut, by
// whole characters and by their encoded length, and ends in "…". None when
// not even that makes a link.
std::optional<std::string> titleOnlyIssueURL(std::u16string_view title,
                                             std::string_view address = platform::build_info::newIssueAddress);

// Every character but "A"–"Z", "a"–"z", "0"–"9", "-", ".", "_" and "~" as
// "%XX" per UTF-8 byte; empty for ill-formed UTF-16.
std::string percentEncoded(std::u16string_view text);

}  // namespace quellmar
