#pragma once

#include "ssh/terminal/terminal_input.h"
#include "ssh/terminal/terminal_snapshot.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QThread>
#include <Qt>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace quorindal {

class TerminalModel;

// One terminal's emulation on a thread of its own: the host's output is batched
// (TerminalOutputBatcher: every 8 ms, or at once past its limit), decoded and parsed into the
// model there, so a flood of output never holds up the UI loop. The UI side takes what it shows
// through `snapshot` (once per frame, after `changed`) or `read`, both under the model's
// lock, which the parser lets go between slices of a batch. Keystrokes, pastes, pointer
// reports and size changes go straight to the handlers on the calling thread, translated
// with the input modes the parser last published, so they never wait behind parsing.
//
// The output calls (`add`, `addText`, `flush`, `dispose`) keep their order; `add` may come
// from any thread, the rest from the thread that made the emulator (the UI loop), where the
// signals and the handlers run too.
class TerminalEmulator : public QObject {
  Q_OBJECT
 public:
  // Unparsed output bytes past which `add` asks its caller to stop reading until
  // `readyForMore`: a flood then waits in the pseudo-terminal, not in memory, and what the
  // user types is echoed behind at most this much.
  static constexpr qsizetype kBacklogLimit = 512 * 1024;
  // Bytes the parser writes under one hold of the model's lock, and cells it may write, move
  // or erase at once meanwhile (a millisecond or two of work): past either the lock is let go.
  static constexpr qsizetype kSlice = 16 * 1024;
  static constexpr qint64 kSliceCells = 1 << 20;
  // Output not yet in the model (bytes and code units) up to which `flush` and `dispose` wait
  // for it, and for at most a frame.
  static constexpr qsizetype kFlushWaitLimit = 64 * 1024;
  static constexpr std::chrono::milliseconds kFlushWaitTime{16};

  explicit TerminalEmulator(int columns = 80, int rows = 24, QObject* parent = nullptr);
  ~TerminalEmulator() override;
  TerminalEmulator(const TerminalEmulator&) = delete;
  TerminalEmulator& operator=(const TerminalEmulator&) = delete;

  // Host output bytes; a character split across calls is completed by the next. Answers
  // false when the backlog has passed kBacklogLimit: the caller should pause its reading
  // until `readyForMore` (what it already gave is kept).
  bool add(QByteArrayView bytes);
  // Text of the engine itself (notes, captured scrollback), in its place among the output.
  void addText(const QString& text);
  // Everything given so far goes into the model without waiting for the next batch. When
  // little is left to parse (kFlushWaitLimit) this returns once it is in, so the last output
  // shows before the caller reports the end of a shell or a link; a larger backlog, or one
  // that takes longer than kFlushWaitTime, is parsed on without the caller, who never waits
  // longer. Answers whether everything is in the model (else `flushed` tells when it is).
  bool flush();
  // Flushes; everything given afterwards is ignored.
  bool dispose();
  bool isDisposed() const { return disposed_; }
  // Whether everything given so far is in the model.
  bool hasParsedAll() const { return unparsed_ == 0; }

  // Called on the emulator's thread the moment the backlog that made `add` answer false is
  // half parsed, before `readyForMore` reaches this object's thread: a reader on a thread of
  // its own goes on at once, while the parser still has work, instead of waiting for a busy UI
  // loop. It must be safe to call from any thread.
  void setReadyForMoreCall(std::function<void()> call);

  // Keystrokes and replies to the host's queries go to the output handler, size changes the
  // view makes to the resize handler; both on this object's thread.
  void setOutputHandler(std::function<void(const QString& text)> handler);
  void setResizeHandler(std::function<void(int columns, int rows)> handler);
  void clearHandlers();

  // The view's size in cells; values below 1 are ignored. Tells the resize handler at once;
  // the model follows in its place among the output.
  void resize(int columns, int rows);
  int columns() const { return columns_; }
  int rows() const { return rows_; }

  // Input from the view, as TerminalModel takes it.
  void paste(const QString& text);
  bool keyPress(int key, Qt::KeyboardModifiers modifiers, const QString& text);
  void sendCharacter(char32_t character, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void mouseMove(int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void mouseButton(int button, bool pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void setFocused(bool focused);
  TerminalInputModes inputModes() const;
  TerminalMouseMode mouseMode() const { return inputModes().mouseMode; }

  // A consistent look at the model: `reader` gets it under the lock and must not keep it.
  template <typename Reader>
  auto read(Reader&& reader) const {
    const std::unique_lock lock = lockForReading();
    return std::forward<Reader>(reader)(std::as_const(*model_));
  }
  // The screen rows changed since `since`, as TerminalModel::snapshot.
  TerminalSnapshot snapshot(quint64 since);
  // Short reads, each consistent on its own.
  QString screenText() const;
  QString lineText(qint64 line) const;
  qint64 firstLine() const;
  int lineCount() const;
  QString title() const;
  QString workingDirectory() const;

 Q_SIGNALS:
  // The model changed; one signal stands for every change until the model is read again
  // (`snapshot`, `read` and the short reads), so a receiver that reads at most once per frame
  // is woken at most once per frame.
  void changed();
  void titleChanged(const QString& title);
  void workingDirectoryChanged(const QString& path);
  void bell();
  // The host put text on the clipboard (TerminalModel::clipboardWritten).
  void clipboardWritten(const QString& text, bool clipboard, bool primary);
  // The backlog that made `add` answer false has been parsed down to half its limit.
  void readyForMore();
  // A flush or dispose was carried out (also one that returned without waiting for it).
  void flushed();

 private:
  class Worker;
  struct Item {
    enum class Kind { bytes, text, resize, flush, dispose } kind;
    QByteArray bytes;
    QString text;
    int columns = 0;
    int rows = 0;
    quint64 ticket = 0;
  };

  // The model's lock for a reader, who goes before the parser's next slice.
  std::unique_lock<std::mutex> lockForReading() const;
  void post(Item item);
  // Posts a flush or a dispose and waits for it unless much is left to parse.
  bool postAndSettle(Item item);
  // Waits until the worker has handled `ticket`, for `limit` at most; answers whether it has.
  bool settle(quint64 ticket, std::chrono::milliseconds limit);
  void sendInput(const QString& text);
  void onModelChanged();
  // Output parsed (or dropped): ends a pause once the backlog is down to half its limit.
  void release(qsizetype parsed);

  // The model, written by the worker and read under modelMutex_.
  mutable std::mutex modelMutex_;
  mutable std::atomic<int> readersWaiting_ = 0;
  std::unique_ptr<TerminalModel> model_;

  // What the worker has yet to do, in order.
  std::mutex inboxMutex_;
  std::condition_variable handled_;
  std::vector<Item> inbox_;
  // Output given and not yet written into the model (bytes and code units), the batcher's
  // pending text included: the backlog `add` answers on.
  std::atomic<qsizetype> unparsed_ = 0;
  bool wakePosted_ = false;
  qsizetype inboxBytes_ = 0;                // output bytes in the inbox
  bool batchDue_ = false;                   // the worker's batcher writes soon, and takes the inbox first
  std::atomic<bool> paused_ = false;        // add() answered false; readyForMore is owed
  std::function<void()> readyForMoreCall_;  // under inboxMutex_
  quint64 lastTicket_ = 0;
  quint64 handledTicket_ = 0;

  mutable std::mutex modesMutex_;
  TerminalInputModes modes_;
  TerminalMouseInput mouse_;
  mutable std::atomic<bool> changePosted_ = false;  // reset by every read of the model
  std::atomic<bool> stopping_ = false;

  std::function<void(const QString&)> outputHandler_;
  std::function<void(int, int)> resizeHandler_;
  int columns_;
  int rows_;
  std::atomic<bool> disposed_ = false;

  QThread thread_;
  Worker* worker_;  // lives on thread_, deleted there when it ends
};

}  // namespace quorindal
