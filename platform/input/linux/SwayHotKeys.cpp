/*
 * Binds hot keys in sway over its IPC and learns of presses from its binding events. Each
 * combination is bound to a nop command that carries a token, so sway itself does nothing and the
 * command text in the event identifies the registration whose handlers run. The shared list is
 * registrations_: presses are matched against it, a config reload binds it again, and the
 * destructor unbinds it.
 */
#include "platform/input/linux/SwayHotKeys.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/concurrency/MainThread.h"
#include "platform/input/DesktopKeyNames.h"
#include "platform/log/Logger.h"

namespace quellmar::platform {
namespace {

// What the nop of every binding of ours starts with.
constexpr std::string_view tokenPrefix = "quellmar-hotkey-";

}  // namespace

SwayHotKeys::SwayHotKeys(SwayIpc& ipc, const KeyboardMap& keyboard) : ipc_(ipc), keyboard_(keyboard) {
  bindings_ = ipc_.onEvent(SwayEvent::binding, [this](const nlohmann::json& event) { handleBinding(event); });
  reloads_ = ipc_.onEvent(SwayEvent::workspace, [this](const nlohmann::json& event) {
    // Reloading the config discards bindings made over IPC, so they are all made again.
    if (event.value("change", std::string()) == "reload") bindAll();
  });
}

SwayHotKeys::~SwayHotKeys() {
  for (const auto& registration : registrations_)
    (void)ipc_.command(fmt::format("unbindcode {}", registration.combination));
}

std::optional<std::string> SwayHotKeys::combination(const KeyboardMap& keyboard, std::uint32_t virtualKeyCode,
                                                    std::uint32_t modifiers) {
  const auto keycode = keyboard.nativeKeycode(virtualKeyCode);
  if (!keycode) return std::nullopt;
  // A keycode rather than a symbol name, since the bindings are made with bindcode.
  return swayModifiers(modifiers) + std::to_string(*keycode);
}

std::string SwayHotKeys::tokenOf(const Registration& registration) {
  // Signature 7 and id 1 give quellmar-hotkey-7-1. The text is compared exactly when a press
  // arrives, so binding and matching must both build it here.
  return fmt::format("{}{}-{}", tokenPrefix, registration.id.signature, registration.id.id);
}

std::expected<HotKeyRef, HotKeyStatus> SwayHotKeys::registerHotKey(std::uint32_t virtualKeyCode,
                                                                   std::uint32_t modifiers, HotKeyId id) {
  assertMainThread();
  // Checked first, so that a lost connection is not reported as an invalid key.
  if (!ipc_.isConnected()) return std::unexpected(HotKeyStatusCode::connectionLost);
  auto keys = combination(keyboard_, virtualKeyCode, modifiers);
  if (!keys) return std::unexpected(HotKeyStatusCode::hotKeyInvalid);
  if (std::ranges::find(registrations_, *keys, &Registration::combination) != registrations_.end())
    return std::unexpected(HotKeyStatusCode::hotKeyExists);
  Registration registration{HotKeyRef{nextRef_++}, std::move(*keys), id};
  // The refusal has been logged by bind; the registration is not stored, so a reload will not
  // retry it.
  if (!bind(registration)) return std::unexpected(HotKeyStatusCode::hotKeyInvalid);
  registrations_.push_back(std::move(registration));
  return registrations_.back().ref;
}

void SwayHotKeys::unregisterHotKey(HotKeyRef hotKey) {
  assertMainThread();
  const auto found = std::ranges::find(registrations_, hotKey, &Registration::ref);
  if (found == registrations_.end()) return;
  if (auto unbound = ipc_.command(fmt::format("unbindcode {}", found->combination)); !unbound)
    Logger::app().error("sway kept the binding of {}: {}", found->combination, unbound.error());
  // Dropped even when sway kept the binding; a later press then matches no registration and is
  // ignored.
  registrations_.erase(found);
}

bool SwayHotKeys::bind(const Registration& registration) {
  // Held down, a key repeats: the press alone counts.
  const auto bound =
      ipc_.command(fmt::format("bindcode --no-repeat {} nop {}", registration.combination, tokenOf(registration)));
  if (!bound) Logger::app().error("sway refused the binding of {}: {}", registration.combination, bound.error());
  return bound.has_value();
}

void SwayHotKeys::bindAll() {
  // A binding refused here is logged but stays listed, so the next reload tries it again.
  for (const auto& registration : registrations_) bind(registration);
}

void SwayHotKeys::handleBinding(const nlohmann::json& event) {
  if (event.value("change", std::string()) != "run") return;
  const auto& binding = event.value("binding", nlohmann::json::object());
  const auto command = binding.value("command", std::string());
  const auto found = std::ranges::find_if(
      registrations_, [&command](const Registration& r) { return command == "nop " + tokenOf(r); });
  if (found == registrations_.end()) return;
  runHandlers(found->id);
}

}  // namespace quellmar::platform
