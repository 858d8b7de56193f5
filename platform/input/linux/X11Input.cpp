/*
 * Opens the X connection and builds the hot keys, raw monitor and synthetic keys on top of it and
 * one shared keyboard map. create either returns a complete object or the reason why there is
 * none, and the accessors hand out references that live as long as the X11Input does.
 */
#include "platform/input/linux/X11Input.h"

#include "platform/input/linux/X11HotKeys.h"
#include "platform/input/linux/X11RawMonitor.h"
#include "platform/input/linux/X11SyntheticKeys.h"
#include "platform/input/linux/XInputConnection.h"
#include "platform/input/linux/XkbKeyboardMap.h"

namespace quellmar::platform {

// Declared in the order they depend on one another, so they are destroyed
// the other way round.
struct X11Input::Parts {
  // X11HotKeys still sends its ungrab requests through the connection in its destructor, so the
  // connection has to go last.
  std::unique_ptr<XInputConnection> connection;
  std::unique_ptr<XkbKeyboardMap> keyboard;
  std::unique_ptr<X11HotKeys> hotKeys;
  std::unique_ptr<X11RawMonitor> rawMonitor;
  std::unique_ptr<X11SyntheticKeys> syntheticKeys;
};

std::expected<std::unique_ptr<X11Input>, InputUnavailable> X11Input::create() {
  auto connection = XInputConnection::open();
  if (!connection) return std::unexpected(connection.error());
  auto parts = std::make_unique<Parts>();
  parts->connection = std::move(*connection);
  // The parts below keep references to the connection and the map. Both live on the heap, so
  // moving parts into the X11Input leaves those references valid.
  parts->keyboard = XkbKeyboardMap::create(*parts->connection);
  if (!parts->keyboard)
    return std::unexpected(InputUnavailable(InputUnavailableReason::noXkb, "the keymap could not be read"));
  parts->hotKeys = std::make_unique<X11HotKeys>(*parts->connection, *parts->keyboard);
  parts->rawMonitor = std::make_unique<X11RawMonitor>(*parts->connection, *parts->keyboard);
  parts->syntheticKeys = std::make_unique<X11SyntheticKeys>(*parts->connection, *parts->keyboard);
  return std::unique_ptr<X11Input>(new X11Input(std::move(parts)));
}

X11Input::X11Input(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
// Parts is complete only in this file, so the destructor has to be defined here.
X11Input::~X11Input() = default;

KeyboardMap& X11Input::keyboard() { return *parts_->keyboard; }
GlobalHotKeys& X11Input::hotKeys() { return *parts_->hotKeys; }
RawInputMonitor& X11Input::rawMonitor() { return *parts_->rawMonitor; }
SyntheticKeys& X11Input::syntheticKeys() { return *parts_->syntheticKeys; }
bool X11Input::isConnected() const { return !parts_->connection->isLost(); }

}  // namespace quellmar::platform
