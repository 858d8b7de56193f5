#pragma once

#include "KeySink.h"

#include <memory>
#include <string>

namespace quellmar::testing {

// A keyboard through a session of GNOME's org.gnome.Mutter.RemoteDesktop on
// the session bus; none, with why, when the session could not start.
std::unique_ptr<KeySink> makeMutterKeySink(std::string& error);

}  // namespace quellmar::testing
