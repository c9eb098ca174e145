#pragma once

#include <QByteArrayView>

#include <atomic>
#include <functional>
#include <memory>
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

  // Pauses and resumes reading from any thread. Shared: the receiver may resume from its own
  // thread through a gate that outlives the reader (or serves the next reader of the same
  // descriptor); it then wakes nobody.
  class Gate {
   public:
    Gate();  // throws PtyException
    ~Gate();
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    // Ends a pause the sink asked for.
    void resume();
    // Pauses until the next resume().
    void hold();

   private:
    friend class PtyReader;
    void wake();

    int fd_;  // an eventfd that interrupts the reader's poll
    std::atomic<bool> held_ = false;
    std::atomic<quint64> resumes_ = 0;
  };

  PtyReader(int fd, Sink sink, std::shared_ptr<Gate> gate = std::make_shared<Gate>());
  // Stops the thread: it only waits in poll(), so this returns at once.
  ~PtyReader();
  PtyReader(const PtyReader&) = delete;
  PtyReader& operator=(const PtyReader&) = delete;

  void resume() { gate_->resume(); }
  void hold() { gate_->hold(); }
  // Every holder of the terminal's other side closed it (end of file or EIO): the thread ended.
  bool closed() const { return closed_; }

 private:
  void run();

  int fd_;
  std::shared_ptr<Gate> gate_;
  Sink sink_;
  std::vector<char> buffer_;
  std::atomic<bool> stopping_ = false;
  std::atomic<bool> closed_ = false;
  std::thread thread_;
};

}  // namespace quorindal
