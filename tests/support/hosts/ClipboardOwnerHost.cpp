// A clipboard owner that is slow or large, for the desktop tests: it owns
// CLIPBOARD with the types given as arguments, "TYPE SIZE DELAY_MS" each,
// whose data is ownerBytes(SIZE, index) and which answers each request of
// it DELAY_MS late; "--list-after MS" delays its list of types as well, and
// "--type-when-asked TEXT" types TEXT (letters and digits) into the focused
// window when its data is first asked for, as a user typing while the
// clipboard is saved, and "--key-when-asked KEY" presses the key named KEY
// then (Escape, to cancel). The keys go through XTEST from this process, in
// before the data is answered and without the delay of starting a program.
// Prints "ready" once it owns the clipboard.
#include "ClipboardOwnerBytes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Presses and releases keys through XTEST on a connection of its own.
class KeyPresser {
 public:
  KeyPresser() : connection_(xcb_connect(nullptr, nullptr)) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    first_ = setup->min_keycode;
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    mapping_.reset(
        xcb_get_keyboard_mapping_reply(connection_, xcb_get_keyboard_mapping(connection_, first_, count), nullptr));
  }
  ~KeyPresser() { xcb_disconnect(connection_); }

  // Types each keysym named in `names`, with Shift where only the shifted
  // level has it; returns once the server has taken every key.
  bool type(const std::vector<std::string>& names) {
    const auto shift = keyFor(XKB_KEY_Shift_L);
    for (const auto& name : names) {
      const auto key = keyFor(xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS));
      if (!key || (key->shifted && !shift)) return false;
      if (key->shifted) fake(XCB_KEY_PRESS, shift->keycode);
      fake(XCB_KEY_PRESS, key->keycode);
      fake(XCB_KEY_RELEASE, key->keycode);
      if (key->shifted) fake(XCB_KEY_RELEASE, shift->keycode);
    }
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    return true;
  }

 private:
  struct Key {
    xcb_keycode_t keycode;
    bool shifted;
  };

  std::optional<Key> keyFor(xcb_keysym_t keysym) const {
    if (!mapping_ || keysym == XKB_KEY_NoSymbol) return std::nullopt;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping_.get());
    const int perKey = mapping_->keysyms_per_keycode;
    const int keys = xcb_get_keyboard_mapping_keysyms_length(mapping_.get()) / perKey;
    for (int level = 0; level < std::min(perKey, 2); ++level)
      for (int key = 0; key < keys; ++key)
        if (symbols[key * perKey + level] == keysym) return Key{static_cast<xcb_keycode_t>(first_ + key), level == 1};
    return std::nullopt;
  }
  void fake(std::uint8_t type, xcb_keycode_t keycode) {
    xcb_test_fake_input(connection_, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  }

  xcb_connection_t* connection_;
  xcb_keycode_t first_ = 0;
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping_{nullptr, &std::free};
};

struct Offered {
  QString type;
  QByteArray data;
  int delay = 0;
};

class SlowMimeData final : public QMimeData {
 public:
  SlowMimeData(std::vector<Offered> offered, int listAfter, std::vector<std::string> whenAsked)
      : offered_(std::move(offered)), listAfter_(listAfter), whenAsked_(std::move(whenAsked)) {}

  void start() { started_ = true; }

  QStringList formats() const override {
    if (started_) QThread::msleep(static_cast<unsigned long>(listAfter_));
    QStringList types;
    for (const auto& type : offered_) types.push_back(type.type);
    return types;
  }
  bool hasFormat(const QString& type) const override {
    for (const auto& offered : offered_)
      if (offered.type == type) return true;
    return false;
  }

 protected:
  QVariant retrieveData(const QString& type, QMetaType) const override {
    for (const auto& offered : offered_) {
      if (offered.type != type) continue;
      if (started_) QThread::msleep(static_cast<unsigned long>(offered.delay));
      if (started_ && !whenAsked_.empty()) {
        if (!KeyPresser().type(whenAsked_)) std::fputs("could not type the keys asked for\n", stderr);
        whenAsked_.clear();
      }
      return offered.data;
    }
    return {};
  }

 private:
  std::vector<Offered> offered_;
  int listAfter_;
  mutable std::vector<std::string> whenAsked_;  // the keysyms' names
  bool started_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication application(argc, argv);
  std::vector<Offered> offered;
  int listAfter = 0;
  std::vector<std::string> whenAsked;
  for (int index = 1; index < argc; ++index) {
    if (std::string(argv[index]) == "--type-when-asked" && index + 1 < argc) {
      for (const char letter : std::string(argv[++index])) whenAsked.emplace_back(1, letter);
      continue;
    }
    if (std::string(argv[index]) == "--key-when-asked" && index + 1 < argc) {
      whenAsked = {argv[++index]};
      continue;
    }
    if (std::string(argv[index]) == "--list-after" && index + 1 < argc) {
      listAfter = std::stoi(argv[++index]);
      continue;
    }
    if (index + 2 >= argc) return 2;
    const auto size = std::stoull(argv[index + 1]);
    const auto bytes = quellmar::testing::ownerBytes(size, offered.size());
    offered.push_back({QString::fromUtf8(argv[index]), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                       std::stoi(argv[index + 2])});
    index += 2;
  }
  auto* data = new SlowMimeData(offered, listAfter, whenAsked);
  QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
  data->start();
  std::puts("ready");
  std::fflush(stdout);
  return QGuiApplication::exec();
}
