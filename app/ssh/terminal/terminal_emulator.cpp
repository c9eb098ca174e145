#include "ssh/terminal/terminal_emulator.h"

#include "ssh/terminal/terminal_model.h"
#include "ssh/terminal/terminal_output_batcher.h"
#include "ssh/terminal/terminal_word_separators.h"

#include <QMetaObject>
#include <QScopeGuard>

#include <algorithm>
#include <thread>

namespace quorindal {

using terminal_input::modifiersOf;

// Runs on the emulator's thread: takes the inbox in order, batches the output and writes it
// into the model a slice at a time.
class TerminalEmulator::Worker final : public QObject {
 public:
  explicit Worker(TerminalEmulator& owner)
      : owner_(owner), batcher_([this](const QByteArray& bytes) { write(bytes); }) {
    // Output that comes while a write is due waits in the inbox until then (or until it is a
    // batch of its own), instead of waking this thread for every block a reader hands over.
    batcher_.setIntervalEnd([this] { run(true); });
  }

  void process() { run(false); }

 private:
  // Takes the inbox in order; at the end of the batcher's interval, writes what it holds.
  void run(bool intervalEnded) {
    std::vector<Item> items;
    {
      std::lock_guard lock(owner_.inboxMutex_);
      items.swap(owner_.inbox_);
      owner_.inboxBytes_ = 0;
    }
    quint64 ticket = 0;
    for (Item& item : items) {
      if (owner_.stopping_) return;
      switch (item.kind) {
        case Item::Kind::bytes:
          if (batcher_.isDisposed()) {
            owner_.release(item.bytes.size());  // given after the end: it goes nowhere
          } else {
            batched_ += item.bytes.size();
          }
          batcher_.add(item.bytes);
          break;
        case Item::Kind::text:
          if (batcher_.isDisposed()) {
            owner_.release(item.text.size());  // given after the end: it goes nowhere
          } else {
            batched_ += item.text.size();
          }
          batcher_.addText(item.text);
          break;
        case Item::Kind::resize: {
          // Output given before the size changed is laid out at the old size.
          batcher_.flush();
          std::lock_guard lock(owner_.modelMutex_);
          owner_.model_->resize(item.columns, item.rows);
          break;
        }
        case Item::Kind::flush:
          batcher_.flush();
          ticket = item.ticket;
          break;
        case Item::Kind::dispose:
          batcher_.dispose();
          ticket = item.ticket;
          break;
      }
    }
    if (intervalEnded && !owner_.stopping_) batcher_.flush();
    bool again = false;
    {
      std::lock_guard lock(owner_.inboxMutex_);
      if (ticket) owner_.handledTicket_ = std::max(owner_.handledTicket_, ticket);
      // One pass per event: the batcher's timer gets its turn between passes.
      again = !owner_.inbox_.empty();
      owner_.wakePosted_ = again;
      owner_.batchDue_ = batcher_.isWaiting();
    }
    if (ticket) {
      owner_.handled_.notify_all();
      QMetaObject::invokeMethod(
          &owner_, [owner = &owner_] { Q_EMIT owner->flushed(); }, Qt::QueuedConnection);
    }
    if (again)
      QMetaObject::invokeMethod(
          this, [this] { process(); }, Qt::QueuedConnection);
  }

  void write(const QByteArray& bytes) {
    // Each write takes everything the batcher held, and releases it slice by slice, so that a
    // paused reader goes on while the rest is parsed.
    const qsizetype taken = std::exchange(batched_, 0);
    qsizetype released = 0;
    const auto settled = qScopeGuard([this, taken, &released] { owner_.release(taken - released); });
    const QByteArrayView all(bytes);
    for (qsizetype at = 0; at < all.size() && !owner_.stopping_;) {
      // A character cut between two slices is completed by the parser. A slice ends early
      // once it touched kSliceCells cells: a few bytes can fill a screen.
      const qsizetype length = std::min(kSlice, all.size() - at);
      qsizetype written = 0;
      {
        std::lock_guard lock(owner_.modelMutex_);
        written = owner_.model_->write(all.sliced(at, length), kSliceCells);
        const TerminalInputModes modes = owner_.model_->inputModes();
        std::lock_guard modesLock(owner_.modesMutex_);
        owner_.modes_ = modes;
      }
      at += written;
      const qsizetype done = qsizetype(double(taken) * double(at) / double(all.size()));
      owner_.release(done - std::exchange(released, done));
      // The lock is not fair: a waiting reader (a frame's snapshot) gets it before the next slice.
      while (owner_.readersWaiting_.load() > 0) std::this_thread::yield();
    }
  }

  TerminalEmulator& owner_;
  TerminalOutputBatcher batcher_;
  qsizetype batched_ = 0;  // what the batcher holds, as counted in unparsed_
};

TerminalEmulator::TerminalEmulator(int columns, int rows, QObject* parent)
    : QObject(parent),
      model_(std::make_unique<TerminalModel>(terminalWordSeparators(), columns, rows)),
      columns_(model_->columns()),
      rows_(model_->rows()),
      worker_(new Worker(*this)) {
  // The model speaks on the worker's thread; what it says reaches the handlers and the
  // receivers here, on this object's thread.
  model_->setOutputHandler([this](const QString& text) {
    QMetaObject::invokeMethod(
        this, [this, text] { sendInput(text); }, Qt::QueuedConnection);
  });
  connect(
      model_.get(), &TerminalModel::changed, this, [this] { onModelChanged(); }, Qt::DirectConnection);
  connect(
      model_.get(), &TerminalModel::titleChanged, this,
      [this](const QString& title) {
        QMetaObject::invokeMethod(
            this, [this, title] { Q_EMIT titleChanged(title); }, Qt::QueuedConnection);
      },
      Qt::DirectConnection);
  connect(
      model_.get(), &TerminalModel::workingDirectoryChanged, this,
      [this](const QString& path) {
        QMetaObject::invokeMethod(
            this, [this, path] { Q_EMIT workingDirectoryChanged(path); }, Qt::QueuedConnection);
      },
      Qt::DirectConnection);
  connect(
      model_.get(), &TerminalModel::clipboardWritten, this,
      [this](const QString& text, bool clipboard, bool primary) {
        QMetaObject::invokeMethod(
            this, [this, text, clipboard, primary] { Q_EMIT clipboardWritten(text, clipboard, primary); },
            Qt::QueuedConnection);
      },
      Qt::DirectConnection);
  connect(
      model_.get(), &TerminalModel::bell, this,
      [this] {
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT bell(); }, Qt::QueuedConnection);
      },
      Qt::DirectConnection);

  thread_.setObjectName(QStringLiteral("terminal"));
  worker_->moveToThread(&thread_);
  connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
  thread_.start();
}

TerminalEmulator::~TerminalEmulator() {
  // The worker stops at the next slice; what it had not parsed goes with the terminal.
  stopping_ = true;
  thread_.quit();
  thread_.wait();
  model_->disconnect(this);
  model_->clearHandlers();
}

bool TerminalEmulator::add(QByteArrayView bytes) {
  if (disposed_ || bytes.isEmpty()) return true;
  bool wake = false;
  bool open = true;
  {
    std::lock_guard lock(inboxMutex_);
    if (!inbox_.empty() && inbox_.back().kind == Item::Kind::bytes) {
      inbox_.back().bytes.append(bytes);
    } else {
      inbox_.push_back({.kind = Item::Kind::bytes, .bytes = bytes.toByteArray()});
    }
    inboxBytes_ += bytes.size();
    if ((unparsed_ += bytes.size()) >= kBacklogLimit) paused_ = true;
    // Looked at after the pause is marked: either the parser's release sees the mark, or this
    // sees what it released (both sequentially consistent), so no pause is left unanswered.
    if (paused_ && unparsed_ < kBacklogLimit / 2) paused_ = false;
    open = !paused_;
    // A write already due takes these bytes when it comes, unless they make a batch of their own.
    wake = !wakePosted_ && (!batchDue_ || inboxBytes_ >= TerminalOutputBatcher::limit);
    if (wake) wakePosted_ = true;
  }
  if (wake)
    QMetaObject::invokeMethod(
        worker_, [worker = worker_] { worker->process(); }, Qt::QueuedConnection);
  return open;
}

void TerminalEmulator::addText(const QString& text) {
  if (disposed_ || text.isEmpty()) return;
  unparsed_ += text.size();
  post({.kind = Item::Kind::text, .text = text});
}

void TerminalEmulator::post(Item item) {
  bool wake = false;
  {
    std::lock_guard lock(inboxMutex_);
    if (item.kind == Item::Kind::flush || item.kind == Item::Kind::dispose) item.ticket = ++lastTicket_;
    inbox_.push_back(std::move(item));
    wake = !std::exchange(wakePosted_, true);
  }
  if (wake)
    QMetaObject::invokeMethod(
        worker_, [worker = worker_] { worker->process(); }, Qt::QueuedConnection);
}

bool TerminalEmulator::settle(quint64 ticket, std::chrono::milliseconds limit) {
  std::unique_lock lock(inboxMutex_);
  return handled_.wait_for(lock, limit, [&] { return handledTicket_ >= ticket; });
}

bool TerminalEmulator::flush() {
  if (disposed_) return unparsed_ == 0;
  return postAndSettle({.kind = Item::Kind::flush});
}

bool TerminalEmulator::dispose() {
  if (disposed_) return unparsed_ == 0;
  disposed_ = true;
  return postAndSettle({.kind = Item::Kind::dispose});
}

bool TerminalEmulator::postAndSettle(Item item) {
  post(std::move(item));
  quint64 ticket = 0;
  {
    std::lock_guard lock(inboxMutex_);
    ticket = lastTicket_;
  }
  // A large backlog is left to the worker: the caller is the UI loop, which waits a frame at
  // most (a small backlog can still be slow work: screens filled over and over).
  if (unparsed_ > kFlushWaitLimit) return false;
  return settle(ticket, kFlushWaitTime);
}

void TerminalEmulator::release(qsizetype parsed) {
  if (parsed == 0) return;
  const qsizetype left = unparsed_ -= parsed;
  if (left >= kBacklogLimit / 2 || !paused_) return;
  {
    std::lock_guard lock(inboxMutex_);
    if (!paused_.exchange(false)) return;
    if (readyForMoreCall_) readyForMoreCall_();
  }
  QMetaObject::invokeMethod(
      this, [this] { Q_EMIT readyForMore(); }, Qt::QueuedConnection);
}

void TerminalEmulator::setReadyForMoreCall(std::function<void()> call) {
  std::lock_guard lock(inboxMutex_);
  readyForMoreCall_ = std::move(call);
}

void TerminalEmulator::setOutputHandler(std::function<void(const QString&)> handler) {
  outputHandler_ = std::move(handler);
}

void TerminalEmulator::setResizeHandler(std::function<void(int, int)> handler) { resizeHandler_ = std::move(handler); }

void TerminalEmulator::clearHandlers() {
  outputHandler_ = nullptr;
  resizeHandler_ = nullptr;
}

void TerminalEmulator::resize(int columns, int rows) {
  if (columns < 1 || rows < 1) return;
  columns = std::min(columns, TerminalModel::kMaxColumns);
  rows = std::min(rows, TerminalModel::kMaxRows);
  if (columns == columns_ && rows == rows_) return;
  columns_ = columns;
  rows_ = rows;
  post({.kind = Item::Kind::resize, .columns = columns, .rows = rows});
  // A handler that outlives nothing: copy it, it may clear the handlers.
  if (const auto handler = resizeHandler_) handler(columns, rows);
}

TerminalInputModes TerminalEmulator::inputModes() const {
  std::lock_guard lock(modesMutex_);
  return modes_;
}

void TerminalEmulator::paste(const QString& text) {
  if (text.isEmpty()) return;
  sendInput(terminal_input::paste(text, inputModes()));
}

bool TerminalEmulator::keyPress(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  const std::optional<QString> sent = terminal_input::qtKey(key, modifiers, text, inputModes());
  if (!sent) return false;
  sendInput(*sent);
  return true;
}

void TerminalEmulator::sendCharacter(char32_t character, Qt::KeyboardModifiers modifiers) {
  sendInput(terminal_input::character(character, modifiersOf(modifiers)));
}

void TerminalEmulator::mouseMove(int row, int column, Qt::KeyboardModifiers modifiers) {
  sendInput(mouse_.move(std::clamp(row, 0, rows_ - 1), std::clamp(column, 0, columns_ - 1), modifiersOf(modifiers),
                        inputModes()));
}

void TerminalEmulator::mouseButton(int button, bool pressed, Qt::KeyboardModifiers modifiers) {
  sendInput(mouse_.button(button, pressed, modifiersOf(modifiers), inputModes()));
}

void TerminalEmulator::setFocused(bool focused) { sendInput(terminal_input::focus(focused, inputModes())); }

void TerminalEmulator::sendInput(const QString& text) {
  if (text.isEmpty()) return;
  if (const auto handler = outputHandler_) handler(text);
}

void TerminalEmulator::onModelChanged() {
  // Under the model's lock. Until someone reads the model again, the signal already posted
  // stands for this change too: a flood wakes this thread once per frame, not once per slice.
  if (changePosted_.exchange(true)) return;
  QMetaObject::invokeMethod(
      this, [this] { Q_EMIT changed(); }, Qt::QueuedConnection);
}

std::unique_lock<std::mutex> TerminalEmulator::lockForReading() const {
  ++readersWaiting_;
  std::unique_lock lock(modelMutex_);
  --readersWaiting_;
  // What is read now includes every change so far; the next one is signalled again.
  changePosted_ = false;
  return lock;
}

TerminalSnapshot TerminalEmulator::snapshot(quint64 since) {
  const std::unique_lock lock = lockForReading();
  return model_->snapshot(since);
}

QString TerminalEmulator::screenText() const {
  return read([](const TerminalModel& model) { return model.screenText(); });
}

QString TerminalEmulator::lineText(qint64 line) const {
  return read([line](const TerminalModel& model) { return model.lineText(line); });
}

qint64 TerminalEmulator::firstLine() const {
  return read([](const TerminalModel& model) { return model.firstLine(); });
}

int TerminalEmulator::lineCount() const {
  return read([](const TerminalModel& model) { return model.lineCount(); });
}

QString TerminalEmulator::title() const {
  return read([](const TerminalModel& model) { return model.title(); });
}

QString TerminalEmulator::workingDirectory() const {
  return read([](const TerminalModel& model) { return model.workingDirectory(); });
}

}  // namespace quorindal
