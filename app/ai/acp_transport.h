#pragma once

// One running agent program, however it was started (on this computer or on a host): its
// output as lines, its input, and its end.

#include "ai/acp_wire.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <optional>

namespace quorindal {

class AcpTransport : public QObject {
  Q_OBJECT
 public:
  explicit AcpTransport(QObject* parent = nullptr);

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
  // Output after a read error is dropped; each end is announced once, after the lines before it.
  void receive(const QByteArray& bytes);
  void endOutput();
  void endProcess(std::optional<int> exitStatus);
  bool processEnded() const { return processEnded_; }
  std::optional<int> endedStatus() const { return status_; }

 private:
  // A burst of output (a pipe's 64 KiB hold hundreds of lines) is announced a time slice at a
  // time, the rest on the next turn of the event loop: listeners that parse and show each line
  // would otherwise hold the loop for tens of milliseconds. A few lines always go at once, so
  // that a short reply is never put off by a busy machine. The rest waits on a timer, not a
  // posted call: Qt runs timers only once no posted work is left, so a chain of posted slices
  // (and the pane's own catching up) kept every timer of the window waiting meanwhile.
  static constexpr int kSliceMs = 2;
  static constexpr int kLinesAtOnce = 32;
  // Bytes split into lines at a time: a read hands over up to a whole pipe's 64 KiB, whose
  // splitting alone took longer than a slice; it is split as the lines are given out.
  static constexpr qsizetype kSplitBytes = 4096;
  void drain();
  bool splitMore();
  void endOutputWith(std::optional<QString> error);

  acp_wire::LineSplitter splitter_;
  std::deque<QByteArray> unsplit_;  // the reads not yet split, from unsplitFrom_ in the first
  qsizetype unsplitFrom_ = 0;
  bool unsplitEnds_ = false;  // the output ended after the unsplit bytes
  std::deque<QString> pending_;
  QTimer drainLater_;
  // The ends received but not yet announced: they wait for the lines before them.
  std::optional<std::optional<QString>> outputEnd_;
  std::optional<std::optional<int>> processEnd_;
  bool outputEnded_ = false;
  bool processEnded_ = false;
  std::optional<int> status_;
};

}  // namespace quorindal
