/*
 * Feeds made-up facts about a desktop session to SessionCapabilities::decide and checks which
 * adapter it picks for each capability. A pick needs both a way that the session offers and an
 * adapter for it in the set passed in, so the tests vary the facts with all adapters present and
 * then cut down the set. A capability without an adapter still has to explain itself to the user,
 * and several of those texts are compared in full. The last test sorts three environment values
 * into a kind of session.
 */
#include "platform/session/SessionCapabilities.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/Utf.h"
#include "support/ProbedSessions.h"

namespace quellmar::platform {
namespace {

using A = CapabilityAdapter;
using C = Capability;
constexpr auto none = std::nullopt;

using quellmar::testing::everyAdapter;

// The last two arguments come in the opposite order of the fields they fill. With the defaults the
// session has no sway socket and no shortcuts portal.
SessionFacts wayland(std::vector<std::string> desktops, std::set<std::string> globals, std::set<std::string> bus,
                     bool swaySocket = false, std::uint32_t portal = 0) {
  return {SessionType::wayland, std::move(desktops), std::move(globals), std::move(bus), portal, swaySocket};
}

// The virtual keyboard global leads to virtualKeyboard and the data control one to dataControl.
// The layer shell alone brings no overlay: the Hyprland case has it and expects none.
const std::set<std::string> wlrootsGlobals = {"wl_seat", "zwp_virtual_keyboard_manager_v1",
                                              "zwlr_data_control_manager_v1", "zwlr_layer_shell_v1"};
// Has org_kde_kwin_fake_input where the wlroots set has the virtual keyboard, so pasting goes
// through kdeFakeInput.
const std::set<std::string> kwinGlobals = {"wl_seat", "org_kde_kwin_fake_input", "zwlr_data_control_manager_v1",
                                           "zwlr_layer_shell_v1"};
const std::set<std::string> kdeBus = {"org.kde.KWin", "org.kde.kglobalaccel"};

// Flattens the choices into one line, so that a failed comparison prints each capability with its
// adapter. The expected text in the test below is built in the same form, trailing space included.
std::string described(const SessionCapabilities& capabilities) {
  std::string text;
  for (const auto& choice : capabilities.choices())
    text += std::string(rawValue(choice.capability)) + "=" +
            (choice.adapter ? std::string(rawValue(*choice.adapter)) : "none") + " ";
  return text;
}

// All adapters are on offer here, so the facts alone decide. Neighbouring cases differ by little:
// sway is recognised by its socket when no desktop name is set; without the socket its bindings
// and overlay go, while the virtual keyboard and the clipboard stay; taking fake input from KDE
// costs only the paste keys.
TEST(SessionCapabilities, EachDesktopIsServedByItsOwnWays) {
  // In the order of Capability: fields, front app, shortcut, cancel key,
  // double tap, paste keys, clipboard, overlay.
  const struct {
    const char* session;
    SessionFacts facts;
    SessionDesktop desktop;
    // Matched by position with allCases<C>(), so a new capability needs its place in each row and
    // a larger size.
    std::array<std::optional<A>, 8> adapters;
  } cases[] = {
      {"X11", {.type = SessionType::x11, .desktopNames = {"GNOME"}}, SessionDesktop::x11,
       {A::atspi, A::x11, A::x11, A::x11, A::x11, A::x11, A::x11, A::x11}},
      {"sway", wayland({"sway"}, wlrootsGlobals, {}, true), SessionDesktop::sway,
       {A::atspi, A::atspi, A::swayBindings, A::swayBindings, A::swayBindings, A::virtualKeyboard, A::dataControl,
        A::swayLayerShell}},
      {"sway that sets no XDG_CURRENT_DESKTOP", wayland({}, wlrootsGlobals, {}, true), SessionDesktop::sway,
       {A::atspi, A::atspi, A::swayBindings, A::swayBindings, A::swayBindings, A::virtualKeyboard, A::dataControl,
        A::swayLayerShell}},
      {"sway without its IPC socket", wayland({"sway"}, wlrootsGlobals, {}), SessionDesktop::sway,
       {A::atspi, A::atspi, none, none, none, A::virtualKeyboard, A::dataControl, none}},
      {"KDE Plasma, started from the desktop entry", wayland({"KDE"}, kwinGlobals, kdeBus), SessionDesktop::kde,
       {A::atspi, A::atspi, A::kdeGlobalAccel, A::kdeGlobalAccel, none, A::kdeFakeInput, A::dataControl,
        A::kwinLayerShell}},
      {"KDE Plasma, fake input not granted",
       wayland({"KDE"}, {"wl_seat", "zwlr_data_control_manager_v1", "zwlr_layer_shell_v1"}, kdeBus),
       SessionDesktop::kde,
       {A::atspi, A::atspi, A::kdeGlobalAccel, A::kdeGlobalAccel, none, none, A::dataControl, A::kwinLayerShell}},
      {"GNOME without the extension",
       wayland({"ubuntu", "GNOME"}, {"wl_seat", "gtk_shell1"},
               {"org.gnome.Shell", "org.gnome.SettingsDaemon.MediaKeys", "org.freedesktop.portal.Desktop"}),
       SessionDesktop::gnome, {A::atspi, A::atspi, A::gnomeCustomShortcut, none, none, none, none, none}},
      {"GNOME with the extension",
       wayland({"GNOME"}, {"wl_seat"},
               {"org.gnome.Shell", "org.gnome.SettingsDaemon.MediaKeys", "dev.kestrov.quellmar.Shell"}),
       SessionDesktop::gnome,
       {A::atspi, A::atspi, A::gnomeCustomShortcut, A::gnomeShellExtension, none, none, none,
        A::gnomeShellExtension}},
      {"GNOME whose settings daemon is not running", wayland({"GNOME"}, {"wl_seat"}, {"org.gnome.Shell"}),
       SessionDesktop::gnome, {A::atspi, A::atspi, none, none, none, none, none, none}},
      {"another wlroots desktop with the shortcuts portal", wayland({"Hyprland"}, wlrootsGlobals, {}, false, 1),
       SessionDesktop::otherWayland,
       {A::atspi, A::atspi, A::globalShortcutsPortal, none, none, A::virtualKeyboard, A::dataControl, none}},
      {"a bare compositor", wayland({}, {"wl_seat"}, {}), SessionDesktop::otherWayland,
       {A::atspi, A::atspi, none, none, none, none, none, none}},
      {"no graphical session", {.type = SessionType::none}, SessionDesktop::none,
       {none, none, none, none, none, none, none, none}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.session);
    const auto capabilities = SessionCapabilities::decide(c.facts, everyAdapter());
    EXPECT_EQ(capabilities.desktop(), c.desktop);
    // The whole line is compared, which also checks that choices() keeps the order of Capability.
    std::string expected;
    for (std::size_t i = 0; i < c.adapters.size(); ++i)
      expected += std::string(rawValue(allCases<C>()[i])) + "=" +
                  (c.adapters[i] ? std::string(rawValue(*c.adapters[i])) : "none") + " ";
    EXPECT_EQ(described(capabilities), expected);
    // A capability that is served has a description too.
    for (const auto& choice : capabilities.choices()) EXPECT_FALSE(choice.description.empty());
  }
}

TEST(SessionCapabilities, WhatDoesNotWorkSaysWhyAndWhatToDoInstead) {
  // The settings daemon is there and the extension is not, so the shortcut works and five
  // capabilities are missing.
  const auto gnome = SessionCapabilities::decide(
      wayland({"GNOME"}, {"wl_seat"}, {"org.gnome.Shell", "org.gnome.SettingsDaemon.MediaKeys"}), everyAdapter());
  // Looked up by capability, so the order here is free; missing() is compared in the order of
  // Capability.
  const struct {
    C capability;
    std::u16string description;
  } cases[] = {
      {C::doubleTap, u"The double tap needs an X11 session or sway; use the shortcut."},
      {C::cancelKey,
       u"The cancel key on GNOME needs Quellmar for GNOME Shell; until then a Cancel button shows in a notification "
       u"while Quellmar corrects."},
      {C::overlay, u"The overlay on GNOME needs Quellmar for GNOME Shell; corrections run without it."},
      {C::syntheticPaste,
       u"GNOME lets no application type keys into another, so a field that takes no accessibility edits is left as "
       u"it is."},
      {C::backgroundClipboard,
       u"GNOME gives the clipboard only to the window in front, so Quellmar never pastes a correction there."},
  };
  std::vector<C> missing;
  for (const auto& choice : gnome.missing()) missing.push_back(choice.capability);
  EXPECT_EQ(missing, (std::vector{C::cancelKey, C::doubleTap, C::syntheticPaste, C::backgroundClipboard, C::overlay}));
  for (const auto& c : cases) EXPECT_EQ(text::toUtf8(gnome.choice(c.capability).description), text::toUtf8(c.description));
  EXPECT_EQ(gnome.desktopName(), u"GNOME on Wayland");
}

TEST(SessionCapabilities, AWayThisBuildCannotMakeServesNothingAndSaysSo) {
  // The session offers its bindings and overlay, but only atspi can be made, so the text names
  // this version as the reason and not the desktop.
  const auto sway = SessionCapabilities::decide(wayland({"sway"}, wlrootsGlobals, {}, true), {A::atspi});
  EXPECT_EQ(sway.adapter(C::fieldAccess), A::atspi);
  EXPECT_FALSE(sway.serves(C::globalShortcut));
  EXPECT_EQ(text::toUtf8(sway.choice(C::globalShortcut).description),
            "This version of Quellmar cannot bind the shortcut on sway yet: bind a key to \u201cquellmar --correct\u201d "
            "in its keyboard settings.");
  EXPECT_EQ(text::toUtf8(sway.choice(C::overlay).description),
            "This version of Quellmar cannot show its overlay on sway yet; corrections run without it.");
  // A second way of the desktop serves when the first is not built.
  const auto kde = SessionCapabilities::decide(wayland({"KDE"}, kwinGlobals, kdeBus, false, 1),
                                               {A::atspi, A::globalShortcutsPortal});
  // KDE's first way, kdeGlobalAccel, is not in the set, so the portal, given as 1, takes over.
  EXPECT_EQ(kde.adapter(C::globalShortcut), A::globalShortcutsPortal);
}

TEST(SessionCapabilities, TheCoresX11SessionHasEveryX11Way) {
  const auto x11 = SessionCapabilities::x11();
  EXPECT_EQ(x11.type(), SessionType::x11);
  EXPECT_TRUE(x11.missing().empty());
  EXPECT_EQ(x11.desktopName(), u"X11");
}

TEST(SessionType, TheEnvironmentTellsTheKindOfSession) {
  // A session type of wayland or a WAYLAND_DISPLAY settles it, even with DISPLAY set as well, as
  // in the first row. Otherwise DISPLAY means X11, so "tty" with ":1" is X11 and "tty" with
  // neither display is no graphical session.
  const struct {
    const char* xdgSessionType;
    const char* waylandDisplay;
    const char* display;
    SessionType type;
  } cases[] = {
      {"wayland", "wayland-0", ":0", SessionType::wayland},
      {"wayland", "", "", SessionType::wayland},
      {"", "wayland-1", "", SessionType::wayland},
      {"x11", "", ":0", SessionType::x11},
      {"tty", "", ":1", SessionType::x11},
      {"tty", "", "", SessionType::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.xdgSessionType) + "|" + c.waylandDisplay + "|" + c.display);
    EXPECT_EQ(sessionTypeOf(c.xdgSessionType, c.waylandDisplay, c.display), c.type);
  }
}

}  // namespace
}  // namespace quellmar::platform
