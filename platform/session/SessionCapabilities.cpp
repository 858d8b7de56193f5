/*
 * Decides, for each capability, which adapter serves it in the running session and which sentence
 * explains that to the user. The facts first give a desktop; then constant tables are searched,
 * one for X11 and one of conditional ways for Wayland, and a way is taken only if its adapter is
 * among the built ones. Where none is taken, the choice has no adapter and its text says whether
 * the desktop or this build lacks the way. The result is a plain record that later changes only
 * through fail().
 */
#include "platform/session/SessionCapabilities.h"

#include <algorithm>
#include <cctype>

namespace quellmar::platform {
namespace {

using A = CapabilityAdapter;
using C = Capability;
using D = SessionDesktop;

bool onBus(const SessionFacts& facts, std::string_view name) { return facts.busNames.contains(std::string(name)); }
bool offersGlobal(const SessionFacts& facts, std::string_view name) {
  return facts.waylandGlobals.contains(std::string(name));
}

// A way a Wayland desktop may serve a capability, and when it is there.
struct Way {
  C capability;
  A adapter;
  // A plain function pointer, which keeps the table constexpr: the lambdas in it capture nothing
  // and get the facts and the desktop at the call.
  bool (*offered)(const SessionFacts&, D);
  std::u16string_view description;
};

// For each capability its ways, the one preferred first.
constexpr Way waylandWays[] = {
    {C::fieldAccess, A::atspi, [](const SessionFacts&, D) { return true; },
     u"Fields are read and written through the accessibility bus."},
    {C::frontmostApplication, A::atspi, [](const SessionFacts&, D) { return true; },
     u"The application in front is the one whose window the accessibility bus marks active."},
    {C::globalShortcut, A::gnomeCustomShortcut,
     [](const SessionFacts& f, D d) { return d == D::gnome && onBus(f, bus_names::gnomeMediaKeys); },
     u"The shortcut is a GNOME custom keyboard shortcut that runs \u201cquellmar --correct\u201d."},
    {C::globalShortcut, A::kdeGlobalAccel,
     [](const SessionFacts& f, D d) { return d == D::kde && onBus(f, bus_names::kdeGlobalAccel); },
     u"The shortcut is registered with KDE\u2019s global shortcuts."},
    {C::globalShortcut, A::swayBindings, [](const SessionFacts& f, D d) { return d == D::sway && f.swaySocket; },
     u"The shortcut is bound in sway while Quellmar runs."},
    {C::globalShortcut, A::globalShortcutsPortal,
     [](const SessionFacts& f, D) { return f.globalShortcutsPortalVersion > 0; },
     u"The shortcut is bound through the desktop\u2019s global shortcuts portal."},
    {C::cancelKey, A::kdeGlobalAccel,
     [](const SessionFacts& f, D d) { return d == D::kde && onBus(f, bus_names::kdeGlobalAccel); },
     u"The cancel key is registered with KDE\u2019s global shortcuts while a correction runs."},
    {C::cancelKey, A::swayBindings, [](const SessionFacts& f, D d) { return d == D::sway && f.swaySocket; },
     u"The cancel key is bound in sway while a correction runs."},
    {C::cancelKey, A::gnomeShellExtension,
     [](const SessionFacts& f, D d) { return d == D::gnome && onBus(f, bus_names::quellmarShellExtension); },
     u"The cancel key is held by Quellmar for GNOME Shell while a correction runs."},
    {C::doubleTap, A::swayBindings, [](const SessionFacts& f, D d) { return d == D::sway && f.swaySocket; },
     u"The double tap is heard through sway\u2019s key bindings."},
    {C::syntheticPaste, A::virtualKeyboard,
     [](const SessionFacts& f, D) { return offersGlobal(f, wayland_globals::virtualKeyboard); },
     u"Pastes are typed through the compositor\u2019s virtual keyboard."},
    {C::syntheticPaste, A::kdeFakeInput,
     [](const SessionFacts& f, D) { return offersGlobal(f, wayland_globals::kdeFakeInput); },
     u"Pastes are typed through KWin\u2019s fake input, which Quellmar\u2019s desktop entry allows."},
    {C::backgroundClipboard, A::dataControl,
     [](const SessionFacts& f, D) { return offersGlobal(f, wayland_globals::dataControl); },
     u"The clipboard is saved and put back through the compositor\u2019s data control."},
    {C::overlay, A::swayLayerShell,
     [](const SessionFacts& f, D d) {
       // Two things are needed at once: the layer shell to draw the surface, and sway's socket to
       // learn where the window lies. Either alone leaves the overlay without a way.
       return d == D::sway && f.swaySocket && offersGlobal(f, wayland_globals::layerShell);
     },
     u"The overlay is drawn above the field, placed from sway\u2019s window positions."},
    {C::overlay, A::kwinLayerShell,
     [](const SessionFacts& f, D d) {
       // As for sway, drawing and placing are separate needs: the compositor must offer the layer
       // shell, and KWin must be on the bus to be asked for its window geometry.
       return d == D::kde && onBus(f, bus_names::kwin) && offersGlobal(f, wayland_globals::layerShell);
     },
     u"The overlay is drawn above the field, placed from KWin\u2019s window positions."},
    {C::overlay, A::gnomeShellExtension,
     [](const SessionFacts& f, D d) { return d == D::gnome && onBus(f, bus_names::quellmarShellExtension); },
     u"The overlay is drawn by Quellmar for GNOME Shell."},
};

// Unlike a Wayland way, this has no condition to test: in an X11 session a way depends only on
// whether its adapter was built.
struct X11Way {
  C capability;
  A adapter;
  std::u16string_view description;
};

// Holds exactly one row for each capability. decide() relies on that, so a new Capability needs a
// row here as well.
constexpr X11Way x11Ways[] = {
    {C::fieldAccess, A::atspi, u"Fields are read and written through the accessibility bus."},
    {C::frontmostApplication, A::x11, u"The application in front is the owner of the active X11 window."},
    {C::globalShortcut, A::x11, u"The shortcut is taken from the X server while Quellmar runs."},
    {C::cancelKey, A::x11, u"The cancel key is taken from the X server while a correction runs."},
    {C::doubleTap, A::x11, u"The double tap is heard through the X server."},
    {C::syntheticPaste, A::x11, u"Pastes are typed through the X server."},
    {C::backgroundClipboard, A::x11, u"The clipboard is saved and put back through the X server."},
    {C::overlay, A::x11, u"The overlay is drawn above the field."},
};

// Why a Wayland desktop has no way for a capability, and what to do instead;
// the entry without a desktop holds for every desktop without one of its own.
struct Missing {
  C capability;
  std::optional<D> desktop;
  std::u16string_view description;
};

// Field access and the frontmost application have no rows, because their accessibility bus way is
// offered on every Wayland desktop and the search never gets this far for them. Each other
// capability has a row without a desktop, which catches the desktops not named.
constexpr Missing missingWays[] = {
    {C::globalShortcut, D::gnome,
     u"GNOME\u2019s settings daemon, which runs custom keyboard shortcuts, is not running: once it runs, bind a key "
     u"to \u201cquellmar --correct\u201d in GNOME\u2019s keyboard settings."},
    {C::globalShortcut, D::kde,
     u"KDE\u2019s global shortcuts service is not running: bind a key to \u201cquellmar --correct\u201d in the "
     u"system settings."},
    {C::globalShortcut, D::sway,
     u"sway\u2019s IPC socket (SWAYSOCK) is not there: add \u201cbindsym <keys> exec quellmar --correct\u201d to "
     u"sway\u2019s configuration."},
    {C::globalShortcut, std::nullopt,
     u"This desktop lets no application bind a shortcut: bind a key to \u201cquellmar --correct\u201d in its "
     u"keyboard settings."},
    {C::cancelKey, D::gnome,
     u"The cancel key on GNOME needs Quellmar for GNOME Shell; until then a Cancel button shows in a notification "
     u"while Quellmar corrects."},
    {C::cancelKey, std::nullopt,
     u"This desktop lets no application hold the cancel key: a Cancel button shows in a notification while Quellmar "
     u"corrects."},
    {C::doubleTap, std::nullopt, u"The double tap needs an X11 session or sway; use the shortcut."},
    {C::syntheticPaste, D::gnome,
     u"GNOME lets no application type keys into another, so a field that takes no accessibility edits is left as "
     u"it is."},
    {C::syntheticPaste, D::kde,
     u"KWin lets Quellmar type keys only when it runs as installed, from its desktop entry, so a field that takes "
     u"no accessibility edits is left as it is."},
    {C::syntheticPaste, std::nullopt,
     u"This desktop lets no application type keys into another, so a field that takes no accessibility edits is "
     u"left as it is."},
    {C::backgroundClipboard, D::gnome,
     u"GNOME gives the clipboard only to the window in front, so Quellmar never pastes a correction there."},
    {C::backgroundClipboard, std::nullopt,
     u"This desktop gives the clipboard only to the window in front, so Quellmar never pastes a correction there."},
    {C::overlay, D::gnome,
     u"The overlay on GNOME needs Quellmar for GNOME Shell; corrections run without it."},
    {C::overlay, std::nullopt,
     u"This desktop cannot place Quellmar\u2019s overlay over another window; corrections run without it."},
};

// What a capability says when the desktop offers a way this build cannot
// make; "{desktop}" is the desktop's short name.
constexpr std::pair<C, std::u16string_view> unbuiltWays[] = {
    {C::fieldAccess, u"This version of Quellmar cannot read fields on {desktop} yet."},
    {C::frontmostApplication, u"This version of Quellmar cannot tell the application in front on {desktop} yet."},
    {C::globalShortcut,
     u"This version of Quellmar cannot bind the shortcut on {desktop} yet: bind a key to \u201cquellmar --correct\u201d "
     u"in its keyboard settings."},
    {C::cancelKey,
     u"This version of Quellmar cannot hold the cancel key on {desktop} yet: a Cancel button shows in a notification "
     u"while Quellmar corrects."},
    {C::doubleTap, u"This version of Quellmar cannot hear the double tap on {desktop} yet; use the shortcut."},
    {C::syntheticPaste,
     u"This version of Quellmar cannot type keys on {desktop} yet, so a field that takes no accessibility edits is "
     u"left as it is."},
    {C::backgroundClipboard,
     u"This version of Quellmar cannot use the clipboard on {desktop} yet, so it never pastes a correction there."},
    {C::overlay, u"This version of Quellmar cannot show its overlay on {desktop} yet; corrections run without it."},
};

// The names desktopName() returns, whole enough to stand alone; the shorter ones below are made to
// fit inside a sentence.
constexpr std::pair<D, std::u16string_view> desktopNames[] = {
    {D::x11, u"X11"},
    {D::gnome, u"GNOME on Wayland"},
    {D::kde, u"KDE Plasma on Wayland"},
    {D::sway, u"sway"},
    {D::otherWayland, u"this Wayland desktop"},
    {D::none, u"no graphical session"},
};

// Desktops left out here, X11 among them, are called "this desktop" by unbuiltDescription().
constexpr std::pair<D, std::u16string_view> shortDesktopNames[] = {
    {D::gnome, u"GNOME"},
    {D::kde, u"KDE Plasma"},
    {D::sway, u"sway"},
};

// Returns the text of the first row with this key, or `otherwise`. The view is not a copy: it
// stays valid here because the tables hold string literals.
template <class Table, class Key>
std::u16string_view lookUp(const Table& table, Key key, std::u16string_view otherwise = {}) {
  for (const auto& [k, text] : table)
    if (k == key) return text;
  return otherwise;
}

// Goes through the table twice, so that a desktop's own row wins wherever the general one stands.
// The cancel key on GNOME gets the GNOME text in the first pass; on sway no row matches there, and
// the second pass finds the general text.
std::u16string missingDescription(C capability, D desktop) {
  for (const auto& missing : missingWays)
    if (missing.capability == capability && missing.desktop == desktop) return std::u16string(missing.description);
  for (const auto& missing : missingWays)
    if (missing.capability == capability && !missing.desktop) return std::u16string(missing.description);
  return u"This desktop offers no way for this.";
}

// Puts the desktop's short name into the sentence: the double tap on KDE reads "cannot hear the
// double tap on KDE Plasma yet". Only the first "{desktop}" is replaced, so a sentence can hold
// one.
std::u16string unbuiltDescription(C capability, D desktop) {
  std::u16string text(lookUp(unbuiltWays, capability));
  const std::u16string_view slot = u"{desktop}";
  if (const auto at = text.find(slot); at != std::u16string::npos)
    text.replace(at, slot.size(), lookUp(shortDesktopNames, desktop, u"this desktop"));
  return text;
}

// Takes the first way in table order that is both offered and built. Say GNOME offers its custom
// shortcut and the portal, and only the portal adapter is built: the first way sets
// `offeredUnbuilt`, the second is returned, and the flag no longer matters.
CapabilityChoice waylandChoice(C capability, const SessionFacts& facts, D desktop, const BuiltAdapters& built) {
  bool offeredUnbuilt = false;
  for (const auto& way : waylandWays) {
    if (way.capability != capability || !way.offered(facts, desktop)) continue;
    if (built.contains(way.adapter)) return {capability, way.adapter, std::u16string(way.description)};
    offeredUnbuilt = true;
  }
  // Reached when no offered way is built. The two cases are kept apart so that the user is not
  // told that the desktop lacks something which in fact only this build cannot use.
  if (offeredUnbuilt) return {capability, std::nullopt, unbuiltDescription(capability, desktop)};
  return {capability, std::nullopt, missingDescription(capability, desktop)};
}

// Whether one of the session's desktop names equals `desktop`, ignoring case. The whole name has
// to match: "gnome" is taken for "GNOME", "GNOME-Classic" is not.
bool names(const SessionFacts& facts, std::string_view desktop) {
  return std::ranges::any_of(facts.desktopNames, [desktop](const std::string& name) {
    return std::ranges::equal(name, desktop, [](char a, char b) {
      // tolower is undefined for negative values other than EOF, and a plain char above 127 may be
      // negative, hence the casts.
      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
  });
}

}  // namespace

// The session type is asked first, so GNOME on X11 counts as x11 and not as gnome. Among Wayland
// sessions the declared names come before any other sign.
SessionDesktop sessionDesktopOf(const SessionFacts& facts) {
  if (facts.type == SessionType::x11) return D::x11;
  if (facts.type == SessionType::none) return D::none;
  if (names(facts, "GNOME")) return D::gnome;
  if (names(facts, "KDE")) return D::kde;
  if (names(facts, "sway")) return D::sway;
  // Sockets and bus names are clues used only when the session names no desktop. One that gives a
  // name unknown here stays otherWayland, even if KWin's name is on the bus.
  if (facts.desktopNames.empty()) {
    if (facts.swaySocket) return D::sway;
    if (onBus(facts, bus_names::gnomeShell)) return D::gnome;
    if (onBus(facts, bus_names::kwin)) return D::kde;
  }
  return D::otherWayland;
}

// Fills in one choice for every capability, so that choice() finds an answer whatever the session
// is. The desktop is worked out before the loop because the Wayland search needs it.
SessionCapabilities SessionCapabilities::decide(const SessionFacts& facts, const BuiltAdapters& built) {
  SessionCapabilities decided;
  decided.facts_ = facts;
  decided.desktop_ = sessionDesktopOf(facts);
  for (const C capability : allCases<C>()) {
    // The enumerator's value is the index, here as in choice() and fail(). This holds as long as
    // Capability numbers its cases from zero without gaps.
    auto& choice = decided.choices_[static_cast<std::size_t>(capability)];
    switch (facts.type) {
      case SessionType::x11: {
        // The result of find is dereferenced without a test for the end, which is right only while
        // x11Ways has a row for each capability.
        const auto& way = *std::ranges::find(x11Ways, capability, &X11Way::capability);
        choice = built.contains(way.adapter)
                     ? CapabilityChoice{capability, way.adapter, std::u16string(way.description)}
                     : CapabilityChoice{capability, std::nullopt, unbuiltDescription(capability, D::x11)};
        break;
      }
      case SessionType::wayland: choice = waylandChoice(capability, facts, decided.desktop_, built); break;
      case SessionType::none:
        choice = {capability, std::nullopt,
                  u"No graphical session runs here: neither WAYLAND_DISPLAY nor DISPLAY is set."};
        break;
    }
  }
  return decided;
}

// Counts both adapters that x11Ways names as built, so every capability is served: fields through
// the accessibility bus, the other seven through the X server. No facts beyond the session type
// are needed.
SessionCapabilities SessionCapabilities::x11() {
  return decide({.type = SessionType::x11}, {CapabilityAdapter::x11, CapabilityAdapter::atspi});
}

// Empty if the desktop has no row in the table.
std::u16string_view SessionCapabilities::desktopName() const { return lookUp(desktopNames, desktop_); }

const CapabilityChoice& SessionCapabilities::choice(Capability capability) const {
  return choices_[static_cast<std::size_t>(capability)];
}

// Withdraws a capability that decide() had granted, for instance when its adapter turns out not to
// work. The whole choice is replaced, so the adapter is gone, `description` takes the place of the
// old text, and missing() lists the capability from then on. The facts and the desktop stay as
// they were.
void SessionCapabilities::fail(Capability capability, std::u16string description) {
  choices_[static_cast<std::size_t>(capability)] = {capability, std::nullopt, std::move(description)};
}

// Copies the choices without an adapter, in the order of the Capability cases. The result is a
// snapshot: a later fail() does not show in a list already returned.
std::vector<CapabilityChoice> SessionCapabilities::missing() const {
  std::vector<CapabilityChoice> unserved;
  std::ranges::copy_if(choices_, std::back_inserter(unserved), [](const auto& choice) { return !choice.adapter; });
  return unserved;
}

}  // namespace quellmar::platform
