#pragma once

#include "core/clock.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <functional>

namespace quorindal {

// Sits between a shell's byte stream and its terminal model: gathers the chunks and hands
// the model one write per 8 ms at most, or at once when a burst has piled up, so a shell
// printing megabytes does not make the view redraw for every small chunk. The bytes stay
// UTF-8 (the model decodes them as it parses); each write ends with a whole character. The
// engine's own notices go through it too, so they keep their place among the output. One
// thread only.
class TerminalOutputBatcher {
 public:
  // Receives each gathered output in one call, as UTF-8; normally the terminal model's write.
  using Write = std::function<void(const QByteArray& bytes)>;

  static constexpr std::chrono::milliseconds interval{8};
  // Pending text that forces a write, in UTF-16 code units (terminal_utf8::utf16Length).
  static constexpr qsizetype limit = 262144;

  explicit TerminalOutputBatcher(Write write, Clock& clock = Clock::system());
  ~TerminalOutputBatcher();
  TerminalOutputBatcher(const TerminalOutputBatcher&) = delete;
  TerminalOutputBatcher& operator=(const TerminalOutputBatcher&) = delete;

  // Output bytes of the shell; a character split across chunks is completed by the next one.
  void add(QByteArrayView bytes);
  // Text of the engine itself (notes, captured scrollback); never forces an early write.
  void addText(const QString& text);
  // Writes what is pending now.
  void flush();
  // Final flush; everything given afterwards is ignored.
  void dispose();
  bool isDisposed() const { return disposed_; }
  // Whether a write is due at the end of the interval (output is pending).
  bool isWaiting() const { return bool(timer_); }
  // Runs at the end of the interval instead of the write, which it must do (flush): an owner
  // that holds output back while a write is due brings it in first.
  void setIntervalEnd(std::function<void()> end) { intervalEnd_ = std::move(end); }

 private:
  void arm();
  void cancelTimer();

  Write write_;
  Clock& clock_;
  QByteArray pending_;
  qsizetype pendingUnits_ = 0;
  // The first bytes of a character the last chunk cut: they wait for the rest, outside what
  // a write takes, so that engine text never lands inside a character.
  QByteArray unfinished_;
  ScheduledCallHandle timer_;
  std::function<void()> intervalEnd_;
  bool disposed_ = false;
};

}  // namespace quorindal
