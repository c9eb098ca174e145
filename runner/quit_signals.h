#pragma once

// SIGTERM, SIGINT and SIGHUP as a Qt signal on the event loop: the handler only writes a byte
// into a pipe, which a socket notifier reads.

#include <QObject>

class QSocketNotifier;

namespace quorindal {

class QuitSignals : public QObject {
  Q_OBJECT

 public:
  // One instance per process; installs the handlers.
  explicit QuitSignals(QObject* parent = nullptr);
  ~QuitSignals() override;

 Q_SIGNALS:
  void received(int signal);

 private:
  void read();

  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace quorindal
