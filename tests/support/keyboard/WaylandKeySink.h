#pragma once

#include "KeySink.h"

#include <memory>
#include <string>

namespace quellmar::testing {

// A keyboard on the compositor's seat with the full "us" layout, through
// zwp_virtual_keyboard_v1 (wlroots) or org_kde_kwin_fake_input (KWin, which
// types with its own keymap); none, with why, when the compositor offers
// neither.
std::unique_ptr<KeySink> makeWaylandKeySink(std::string& error);

}  // namespace quellmar::testing
