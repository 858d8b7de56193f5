#pragma once

#include "platform/windowposition/WindowPositions.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <expected>
#include <string>
#include <functional>
#include <map>
#include <memory>

namespace quellmar::platform {

// The focused window as KWin places it: each question loads a small KWin
// script over D-Bus that calls the answer back to this process on its own
// bus object, then unloads it.
class KWinWindowPositions final : public WindowPositions {
 public:
  static constexpr std::chrono::milliseconds timeout{1500};
  static constexpr const char* answerPath = "/dev/kestrov/quellmar/KWinWindows";
  static constexpr const char* answerInterface = "dev.kestrov.quellmar.KWinWindows";

  // Fails, described, when the session bus cannot carry the answers.
  static std::expected<std::unique_ptr<KWinWindowPositions>, std::string> create();
  ~KWinWindowPositions() override;

  asio::awaitable<std::optional<FrontWindow>> frontWindow() override;

  // The script that answers question `token` to the bus name `service`.
  static QByteArray script(const QString& service, const QString& token);
  // The window the script told (its JSON); none for an empty answer.
  static std::optional<FrontWindow> windowOf(const QByteArray& answer);

  class Answers;

 private:
  KWinWindowPositions(std::unique_ptr<QTemporaryDir> folder, std::unique_ptr<Answers> answers);

  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<Answers> answers_;
  unsigned nextQuestion_ = 1;
};

}  // namespace quellmar::platform
