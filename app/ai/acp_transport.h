#pragma once

// One running agent program, however it was started (on this computer or on a host): its
// output as lines, its input, and its end.

#include "ai/acp_wire.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace quorindal {

class AcpTransport : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Writes one line and "\n" to the agent's standard input.
  virtual void send(const QString& line) = 0;
  // Closes the agent's standard input and stops the process.
  virtual QCoro::Task<void> close() = 0;
  // Whether the process ended, and its exit status (none when the platform gives none).
  bool isDone() const { return processEnded_; }
  std::optional<int> exitStatus() const { return status_; }
  // Whether the output ended (or failed) already: a listener that comes late learns it here.
  bool linesEnded() const { return outputEnded_; }

 Q_SIGNALS:
  // One line of the agent's standard output (UTF-8, without its line end).
  void line(const QString& text);
  // The output ended; `error` when it could not be read (bytes that are not UTF-8, a line
  // past its bound).
  void ended(const std::optional<QString>& error);
  // The process ended.
  void finished(std::optional<int> exitStatus);

 protected:
  // For implementations: the output's bytes as they come, its end, and the process's end.
  // Output after a read error is dropped; each end is announced once.
  void receive(const QByteArray& bytes);
  void endOutput();
  void endProcess(std::optional<int> exitStatus);
  bool processEnded() const { return processEnded_; }
  std::optional<int> endedStatus() const { return status_; }

 private:
  void failOutput(const QString& error);

  acp_wire::LineSplitter splitter_;
  bool outputEnded_ = false;
  bool processEnded_ = false;
  std::optional<int> status_;
};

}  // namespace quorindal
