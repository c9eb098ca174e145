#pragma once

#include <QByteArrayView>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace quorindal {

// Reads the master side of a pseudo-terminal on a thread of its own and hands what it reads
// to a sink there, block by block in order, so a flood of output never costs the thread that
// owns the process. The descriptor stays the owner's; it must outlive the reader.
class PtyReader {
 public:
  // Takes a block on the reader's thread; answers false when its receiver is behind, which
  // pauses reading until resume().
  using Sink = std::function<bool(QByteArrayView block)>;
  // Bytes gathered into one block while more keeps coming.
  static constexpr qsizetype kBlock = 256 * 1024;

  PtyReader(int fd, Sink sink);
  // Stops the thread: it only waits in poll(), so this returns at once.
  ~PtyReader();
  PtyReader(const PtyReader&) = delete;
  PtyReader& operator=(const PtyReader&) = delete;

  // From any thread. resume() ends a pause the sink asked for; hold() pauses until the next
  // resume().
  void resume();
  void hold();
  // Every holder of the terminal's other side closed it (end of file or EIO): the thread ended.
  bool closed() const { return closed_; }

 private:
  void run();
  void wake();

  int fd_;
  int wakeFd_;  // an eventfd that interrupts the poll
  Sink sink_;
  std::vector<char> buffer_;
  std::atomic<bool> stopping_ = false;
  std::atomic<bool> held_ = false;
  std::atomic<quint64> resumes_ = 0;
  std::atomic<bool> closed_ = false;
  std::thread thread_;
};

}  // namespace quorindal
