/*
 * Keeps one shortcut in GSettings from two independent pieces of state: held_, the accelerator a
 * caller registered, and added_, whether our path is in the daemon's list. Registering and adding
 * may come in either order, because both end in writeBinding, which writes only while the entry is
 * added and takes the key from held_. Removing the entry leaves held_ alone, so adding it again
 * restores the key.
 */
#include "platform/input/linux/GnomeCustomShortcut.h"

#include <algorithm>

#include "platform/concurrency/MainThread.h"
#include "platform/input/DesktopKeyNames.h"
#include "platform/log/Logger.h"

namespace quellmar::platform {
namespace {

constexpr const char* listKey = "custom-keybindings";
// The correction shortcut's id (HotKeyMonitor's).
constexpr std::uint32_t correctionShortcut = 1;

}  // namespace

GnomeCustomShortcut::GnomeCustomShortcut(const KeyboardMap& keyboard, std::string command, GSettingsPtr mediaKeys,
                                         GSettingsPtr custom)
    : keyboard_(keyboard), command_(std::move(command)), mediaKeys_(std::move(mediaKeys)), custom_(std::move(custom)) {
  // The saved list decides, so an entry added in an earlier run counts as added from the start.
  added_.set(isListed());
}

std::unique_ptr<GnomeCustomShortcut> GnomeCustomShortcut::create(const KeyboardMap& keyboard, std::string command) {
  // The custom schema is relocatable and needs a path as well; the media-keys schema has a fixed
  // one.
  auto mediaKeys = settingsOf(mediaKeysSchema);
  auto custom = settingsOf(customSchema, path);
  if (!mediaKeys || !custom) return nullptr;
  return std::unique_ptr<GnomeCustomShortcut>(
      new GnomeCustomShortcut(keyboard, std::move(command), std::move(mediaKeys), std::move(custom)));
}

bool GnomeCustomShortcut::isListed() const {
  const auto listed = stringsOf(mediaKeys_.get(), listKey);
  return std::ranges::find(listed, path) != listed.end();
}

// The handler is dropped and the ref is a constant, which removeHandler can ignore.
std::expected<HotKeyHandlerRef, HotKeyStatus> GnomeCustomShortcut::installHandler(Handler) {
  return HotKeyHandlerRef{0};
}

void GnomeCustomShortcut::removeHandler(HotKeyHandlerRef) {}

std::expected<HotKeyRef, HotKeyStatus> GnomeCustomShortcut::registerHotKey(std::uint32_t virtualKeyCode,
                                                                           std::uint32_t modifiers, HotKeyId id) {
  assertMainThread();
  if (id.id != correctionShortcut) return std::unexpected(HotKeyStatusCode::hotKeyInvalid);
  // One combination at a time: a caller changing the key has to unregister the old one first.
  if (held_) return std::unexpected(HotKeyStatusCode::hotKeyExists);
  auto accelerator = gnomeAccelerator(keyboard_, virtualKeyCode, modifiers);
  if (!accelerator) return std::unexpected(HotKeyStatusCode::hotKeyInvalid);
  held_ = Held{HotKeyRef{nextRef_++}, std::move(*accelerator)};
  writeBinding();
  return held_->ref;
}

void GnomeCustomShortcut::unregisterHotKey(HotKeyRef hotKey) {
  assertMainThread();
  // A stale ref must not clear the key of a later registration.
  if (!held_ || held_->ref != hotKey) return;
  held_.reset();
  writeBinding();
}

void GnomeCustomShortcut::writeBinding() {
  if (!added_.get()) return;
  g_settings_set_string(custom_.get(), "binding", held_ ? held_->accelerator.c_str() : "");
  // GSettings queues its writes, so this waits until they have been handed on.
  g_settings_sync();
}

std::expected<void, std::string> GnomeCustomShortcut::add() {
  assertMainThread();
  // Name and command go in before the path is listed, so the daemon does not find an entry with
  // nothing to run.
  if (!g_settings_set_string(custom_.get(), "name", name) ||
      !g_settings_set_string(custom_.get(), "command", command_.c_str()))
    return std::unexpected(std::string("GNOME's keyboard settings cannot be changed."));
  auto listed = stringsOf(mediaKeys_.get(), listKey);
  if (std::ranges::find(listed, path) == listed.end()) listed.emplace_back(path);
  if (!setStrings(mediaKeys_.get(), listKey, listed))
    return std::unexpected(std::string("GNOME's keyboard settings cannot be changed."));
  // Must precede writeBinding, which does nothing while added_ is false.
  added_.set(true);
  writeBinding();
  Logger::app().info("Added the GNOME custom shortcut {}", held_ ? held_->accelerator : std::string("(no key)"));
  return {};
}

std::expected<void, std::string> GnomeCustomShortcut::remove() {
  assertMainThread();
  auto listed = stringsOf(mediaKeys_.get(), listKey);
  std::erase(listed, path);
  if (!setStrings(mediaKeys_.get(), listKey, listed))
    return std::unexpected(std::string("GNOME's keyboard settings cannot be changed."));
  for (const char* key : {"name", "command", "binding"}) g_settings_reset(custom_.get(), key);
  g_settings_sync();
  added_.set(false);
  Logger::app().info("Removed the GNOME custom shortcut");
  return {};
}

}  // namespace quellmar::platform
