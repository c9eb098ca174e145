/*
 * Passes signals from an async handler to the Qt thread: onSignal() sends the signal number as one
 * byte into pipeEnds[0], and the notifier on pipeEnds[1] calls read(), which emits received(). The
 * ends are file-level because a handler gets no object pointer.
 */
#include "runner/quit_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

namespace quorindal {

namespace {

int pipeEnds[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int signal) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &byte, 1);
  errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
  // Without the pair no handler is installed, so the signals keep the action they had.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0) return;
  ::fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
  ::fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK);
  notifier_ = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::read);
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals() {
  // Default actions return first, so no handler writes to an end closed below.
  for (const int signal : kSignals) ::signal(signal, SIG_DFL);
  if (pipeEnds[0] >= 0) ::close(pipeEnds[0]);
  if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
  pipeEnds[0] = pipeEnds[1] = -1;
}

void QuitSignals::read() {
  // Drains every byte queued since the last activation.
  unsigned char byte = 0;
  while (::read(pipeEnds[1], &byte, 1) == 1) Q_EMIT received(int(byte));
}

}  // namespace quorindal
