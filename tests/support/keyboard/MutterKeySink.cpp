/*
 * Sends key strokes to Mutter as D-Bus calls on a remote desktop session. The factory opens the
 * bus, creates a session and starts it, and only then builds the sink, which takes over both.
 * Strokes go out one call at a time by keysym, so no keymap is needed here.
 */
#include "MutterKeySink.h"

#include <systemd/sd-bus.h>

#include <chrono>
#include <thread>

namespace quellmar::testing {

namespace {

using namespace std::chrono_literals;

// Mutter takes each key on its next frame.
constexpr auto strokePause = 15ms;
constexpr const char* service = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* sessionInterface = "org.gnome.Mutter.RemoteDesktop.Session";

class MutterKeySink final : public KeySink {
 public:
  MutterKeySink(sd_bus* bus, std::string session) : bus_(bus), session_(std::move(session)) {}
  // Stop has to go out while the bus is still open; its outcome is ignored, as nothing is left to
  // do about it.
  ~MutterKeySink() override {
    sd_bus_call_method(bus_, service, session_.c_str(), sessionInterface, "Stop", nullptr, nullptr, "");
    sd_bus_flush_close_unref(bus_);
  }

  bool send(const std::vector<KeyStroke>& strokes) override {
    for (const auto& stroke : strokes) {
      sd_bus_error error = SD_BUS_ERROR_NULL;
      // The call waits for Mutter's reply, so an error stops the sending at this stroke. sd-bus
      // reads a "b" argument as an int, hence the 1 or 0.
      const int sent = sd_bus_call_method(bus_, service, session_.c_str(), sessionInterface, "NotifyKeyboardKeysym",
                                          &error, nullptr, "ub", stroke.keysym, stroke.pressed ? 1 : 0);
      sd_bus_error_free(&error);
      if (sent < 0) return false;
      std::this_thread::sleep_for(strokePause);
    }
    return true;
  }

 private:
  sd_bus* bus_;
  std::string session_;
};

}  // namespace

std::unique_ptr<KeySink> makeMutterKeySink(std::string& error) {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) {
    error = "no session bus";
    return nullptr;
  }
  sd_bus_error failure = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const char* path = nullptr;
  std::string session;
  if (sd_bus_call_method(bus, service, "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                         "CreateSession", &failure, &reply, "") >= 0 &&
      sd_bus_message_read(reply, "o", &path) >= 0) {
    // `path` points into the reply, so it is copied before the reply is released.
    session = path;
  }
  sd_bus_message_unref(reply);
  // An empty session means that CreateSession failed or its reply held no path; Start is then not
  // tried.
  if (session.empty() ||
      sd_bus_call_method(bus, service, session.c_str(), sessionInterface, "Start", &failure, nullptr, "") < 0) {
    error = std::string("Mutter's remote desktop session did not start: ") +
            (failure.message ? failure.message : "no answer");
    sd_bus_error_free(&failure);
    sd_bus_flush_close_unref(bus);
    return nullptr;
  }
  return std::make_unique<MutterKeySink>(bus, session);
}

}  // namespace quellmar::testing
