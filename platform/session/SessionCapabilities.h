#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/session/Capability.h"
#include "platform/session/SessionFacts.h"

namespace quellmar::platform {

// The desktop a session runs, as far as its capabilities differ.
enum class SessionDesktop { x11, gnome, kde, sway, otherWayland, none };

// How one capability is served in this session.
struct CapabilityChoice {
  Capability capability = Capability::fieldAccess;
  // None: nothing serves it here.
  std::optional<CapabilityAdapter> adapter;
  // Plain words for the user: how it works here, or why it does not and
  // what to do instead.
  std::u16string description;

  friend bool operator==(const CapabilityChoice&, const CapabilityChoice&) = default;
};

// The adapters this build of the application can make.
using BuiltAdapters = std::set<CapabilityAdapter>;

// Which adapter serves each capability in the session, decided once at
// start from what the probe saw. A way the desktop offers that this build
// cannot make serves nothing, and says so.
class SessionCapabilities {
 public:
  static SessionCapabilities decide(const SessionFacts& facts, const BuiltAdapters& built);
  // An X11 session with every X11 adapter, as tests of the core assume.
  static SessionCapabilities x11();

  // What the probe saw, for the adapters to find their services.
  const SessionFacts& facts() const { return facts_; }
  SessionType type() const { return facts_.type; }
  SessionDesktop desktop() const { return desktop_; }
  // "GNOME on Wayland", "sway", "X11".
  std::u16string_view desktopName() const;

  const CapabilityChoice& choice(Capability capability) const;
  std::optional<CapabilityAdapter> adapter(Capability capability) const { return choice(capability).adapter; }
  bool serves(Capability capability) const { return adapter(capability).has_value(); }
  bool serves(Capability capability, CapabilityAdapter by) const { return adapter(capability) == by; }
  // Every choice, in the order of Capability.
  const auto& choices() const { return choices_; }
  // The capabilities nothing serves, in the order of Capability.
  std::vector<CapabilityChoice> missing() const;

  // The chosen adapter could not be made (its service refused): nothing
  // serves `capability`, for the reason `description` gives.
  void fail(Capability capability, std::u16string description);

  friend bool operator==(const SessionCapabilities&, const SessionCapabilities&) = default;

 private:
  SessionCapabilities() = default;

  SessionFacts facts_;
  SessionDesktop desktop_ = SessionDesktop::none;
  std::array<CapabilityChoice, allCases<Capability>().size()> choices_{};
};

// The desktop the facts show: XDG_CURRENT_DESKTOP first, then sway's
// socket and the desktops' bus names.
SessionDesktop sessionDesktopOf(const SessionFacts& facts);

}  // namespace quellmar::platform

namespace quellmar {

template <>
struct CaseNameTable<platform::SessionDesktop> {
  using D = platform::SessionDesktop;
  static constexpr CaseNames<D, 6> names{{{
      {D::x11, "x11"},
      {D::gnome, "gnome"},
      {D::kde, "kde"},
      {D::sway, "sway"},
      {D::otherWayland, "otherWayland"},
      {D::none, "none"},
  }}};
};

}  // namespace quellmar
