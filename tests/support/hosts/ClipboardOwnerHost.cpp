// A clipboard owner that is slow or large, for the desktop tests: it owns
// CLIPBOARD with the types given as arguments, "TYPE SIZE DELAY_MS" each,
// whose data is ownerBytes(SIZE, index) and which answers each request of
// it DELAY_MS late; "--list-after MS" delays its list of types as well, and
// "--type-when-asked TEXT" types TEXT (xdotool) into the focused window when
// its data is first asked for, as a user typing while the clipboard is saved,
// and "--key-when-asked KEY" presses KEY then (Escape, to cancel).
// Prints "ready" once it owns the clipboard.
#include "ClipboardOwnerBytes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Offered {
  QString type;
  QByteArray data;
  int delay = 0;
};

class SlowMimeData final : public QMimeData {
 public:
  SlowMimeData(std::vector<Offered> offered, int listAfter, std::string whenAsked)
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
        [[maybe_unused]] const int done = std::system(whenAsked_.c_str());
        whenAsked_.clear();
      }
      return offered.data;
    }
    return {};
  }

 private:
  std::vector<Offered> offered_;
  int listAfter_;
  mutable std::string whenAsked_;  // an xdotool command
  bool started_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication application(argc, argv);
  std::vector<Offered> offered;
  int listAfter = 0;
  std::string whenAsked;
  for (int index = 1; index < argc; ++index) {
    if (std::string(argv[index]) == "--type-when-asked" && index + 1 < argc) {
      whenAsked = "xdotool type --delay 0 '" + std::string(argv[++index]) + "'";
      continue;
    }
    if (std::string(argv[index]) == "--key-when-asked" && index + 1 < argc) {
      whenAsked = "xdotool key '" + std::string(argv[++index]) + "'";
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
