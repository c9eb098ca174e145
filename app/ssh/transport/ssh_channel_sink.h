#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quorindal {

// Carries one channel's events from its I/O thread to an object on the UI thread, in the
// order they happened. Data blocks that arrive before the UI thread takes them are joined,
// so a fast stream costs one queued call per batch rather than one per packet. At most
// kPendingLimit bytes wait for the UI thread: the I/O thread asks room() before it takes
// more from the channel, and leaves the rest to the SSH window until the UI catches up.
class ChannelSink : public std::enable_shared_from_this<ChannelSink> {
 public:
  static constexpr size_t kPendingLimit = 1024 * 1024;

  struct Handlers {
    std::function<void(const QByteArray& block, bool isStderr)> data;
    std::function<void(bool isStderr)> eof;
    // The channel closed; the exit status the server sent, if any.
    std::function<void(std::optional<int> exitStatus)> closed;
  };

  // `target` lives on the UI thread; handlers run there, on its behalf.
  ChannelSink(QObject* target, Handlers handlers) : target_(target), handlers_(std::move(handlers)) {}

  // UI thread, before the target goes: nothing is delivered afterwards.
  void detach();
  // UI thread. A sink holds its events until resumed, so whoever receives the channel's
  // object can connect to it before the first output arrives.
  void resume();

  // I/O thread. Runs (on the UI thread) when the UI took data from a sink that had no room
  // left, so the I/O thread goes on reading.
  void setOnRoom(std::function<void()> onRoom);
  // I/O thread: the bytes pushData takes now without passing the limit (all once the
  // target is gone: they are dropped anyway).
  size_t room() const;
  void pushData(const void* data, size_t length, bool isStderr);
  void pushEof(bool isStderr);
  void pushExitStatus(int status);
  void pushClosed();  // once; later pushes are dropped
  bool closedPushed() const;

 private:
  enum class Kind { data, eof, closed };
  struct Event {
    Kind kind;
    bool isStderr = false;
    QByteArray bytes;
    std::optional<int> status;
  };

  void scheduleLocked();
  void deliver();

  mutable std::mutex mutex_;
  QObject* target_;
  Handlers handlers_;
  std::vector<Event> events_;
  size_t pending_ = 0;         // data bytes in events_
  mutable bool full_ = false;  // room() said 0 since the UI last took data
  std::function<void()> onRoom_;
  std::optional<int> exitStatus_;
  bool scheduled_ = false;
  bool paused_ = true;
  bool closed_ = false;
};

}  // namespace quorindal
