#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "platform/observation/Subscription.h"

namespace quellmar {

// Two settings pages the windows link to. This desktop has neither
// page: the Accessibility list stands for Quellmar's own consent dialog
// (the application switches the accessibility bus on itself), and the
// on-device model is part of Quellmar, with nothing to switch on.
inline constexpr std::string_view accessibilitySettingsURL =
    "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_Accessibility";
inline constexpr std::string_view appleIntelligenceSettingsURL =
    "x-apple.systempreferences:com.apple.Siri-Settings.extension";

// Whether `text` forms an absolute URL: a scheme, ":" and a rest made only
// of URL characters (percent escapes included).
bool isValidURL(std::string_view text);

// Opens a link given as text: the Accessibility-list link shows the consent
// dialog while someone handles it, the Apple Intelligence link is logged and
// does nothing, any other valid URL goes to the link opener (the desktop's
// default handler), or is logged as not opened while there is none. An
// invalid text does nothing. Main thread.
void openURL(std::string_view text);

// What the Accessibility-list link does while the returned subscription lives.
platform::Subscription handleAccessibilitySettingsLink(std::function<void()> handler);

// Opens a valid URL, or says why it could not.
using LinkOpener = std::function<std::expected<void, std::string>(const std::string& url)>;

// What opens other links while the returned subscription lives; the
// composition root hands in the desktop's.
platform::Subscription openLinksWith(LinkOpener opener);

// Hands `url` to the link opener; fails while there is none. Main thread.
std::expected<void, std::string> openLink(const std::string& url);

}  // namespace quellmar
