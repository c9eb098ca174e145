#pragma once

#include "core/clock.h"

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <chrono>
#include <functional>

namespace quorindal {

// Sits between a shell's byte stream and its terminal model: decodes the chunks and hands
// the model one write per 8 ms at most, or at once when a burst has piled up, so a shell
// printing megabytes does not make the view redraw for every small chunk. The engine's own
// notices go through it too, so they keep their place among the output. UI loop only.
class TerminalOutputBatcher {
 public:
  // Receives each gathered text in one call; normally the terminal model's write.
  using Write = std::function<void(const QString& text)>;

  static constexpr std::chrono::milliseconds interval{8};
  static constexpr qsizetype limit = 262144;  // pending UTF-16 code units that force a write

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

 private:
  void arm();
  void cancelTimer();

  Write write_;
  Clock& clock_;
  QString pending_;
  // A leading byte-order mark is shell output like any other, not a marker to strip.
  QStringDecoder decoder_{QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom};
  ScheduledCallHandle timer_;
  bool disposed_ = false;
};

}  // namespace quorindal
