#pragma once

#include <expected>
#include <string>
#include <vector>

#include "app/OpenURL.h"

namespace quellmar::testing {

// The link opener while it lives: records each link it is handed and
// answers `answer`.
struct RecordingLinkOpener {
  std::vector<std::string> opened;
  std::expected<void, std::string> answer;
  platform::Subscription installed = openLinksWith([this](const std::string& url) {
    opened.push_back(url);
    return answer;
  });
};

}  // namespace quellmar::testing
