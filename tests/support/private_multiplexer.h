#pragma once

#include <QString>
#include <QTemporaryDir>

namespace quorindal::test {

// While it lives, tmux keeps its server sockets (TMUX_TMPDIR) and screen its sessions
// (SCREENDIR) in a temporary folder of this test, so the tests' multiplexer sessions never
// meet the user's own. At the end, every tmux server and screen session started there ends.
class PrivateMultiplexer {
 public:
  PrivateMultiplexer();
  ~PrivateMultiplexer();
  PrivateMultiplexer(const PrivateMultiplexer&) = delete;
  PrivateMultiplexer& operator=(const PrivateMultiplexer&) = delete;

  QString tmuxFolder() const { return dir_.filePath(QStringLiteral("tmux")); }
  QString screenFolder() const { return dir_.filePath(QStringLiteral("screen")); }

 private:
  QTemporaryDir dir_;
  QByteArray oldTmuxDir_, oldScreenDir_;
};

}  // namespace quorindal::test
