/*
 * Turns SIGTERM and SIGINT into callbacks on a Qt event loop. Blocking keeps an arriving signal
 * pending, a signalfd makes it readable, and a socket notifier then calls the handler as ordinary
 * code, free of the limits on signal handlers. Blocking and reading share one signal set, so they
 * cannot drift apart.
 */
#include "platform/process/linux/TerminationSignals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

namespace quellmar::platform {

namespace {

sigset_t terminationSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

void TerminationSignals::block() {
  const sigset_t set = terminationSet();
  // Blocked before the default action is restored below: the other way round, a signal arriving in
  // between would end the process.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // An ignored signal is dropped before a signalfd could read it, and a
  // shell starts background jobs with SIGINT ignored. Blocked, the default
  // action never runs.
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
}

std::expected<std::unique_ptr<TerminationSignals>, std::string> TerminationSignals::create(
    std::function<void(int)> onSignal) {
  const sigset_t set = terminationSet();
  const int descriptor = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (descriptor < 0) return std::unexpected(std::string("signalfd: ") + std::strerror(errno));
  return std::unique_ptr<TerminationSignals>(new TerminationSignals(descriptor, std::move(onSignal)));
}

TerminationSignals::TerminationSignals(int descriptor, std::function<void(int)> onSignal)
    : descriptor_(descriptor),
      onSignal_(std::move(onSignal)),
      notifier_(std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read)) {
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    signalfd_siginfo info;
    // Each read takes one signal; the descriptor is non-blocking, so the loop ends when none is
    // left.
    while (::read(descriptor_, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
      onSignal_(static_cast<int>(info.ssi_signo));
  });
}

TerminationSignals::~TerminationSignals() {
  // The notifier watches the descriptor, so it has to go before the close.
  notifier_.reset();
  ::close(descriptor_);
}

}  // namespace quellmar::platform
