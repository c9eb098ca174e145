#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace quorindal {

// A local file read ahead on a thread of its own, chunk by chunk, for a transfer driven by an
// SSH I/O thread: that thread takes the chunks that are ready and never waits for the disk.
// At most `ahead` chunks wait; once full, the reader goes on when half of them were taken.
// `onReady` runs on the reading thread when a chunk comes into an empty queue (whoever takes
// finds the others on its own), at the end and on failure. Dropping the reader stops its
// thread without waiting for it.
class ChunkFileReader {
 public:
  struct Chunk {
    quint64 offset = 0;
    QByteArray bytes;
  };

  ChunkFileReader(QString path, qsizetype chunkSize, int ahead, std::function<void()> onReady);
  ~ChunkFileReader();
  ChunkFileReader(const ChunkFileReader&) = delete;
  ChunkFileReader& operator=(const ChunkFileReader&) = delete;

  std::optional<Chunk> take();
  // The end was read and every chunk taken.
  bool finished() const;
  std::exception_ptr failure() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// A local file written behind on a thread of its own, for the same transfers: the I/O
// thread hands chunks over as long as there is room and never waits for the disk. finish()
// flushes the file to disk after the last chunk. `onChange` runs on the writing thread when
// room came free, at the end and on failure. Dropping the writer stops its thread without
// waiting for it.
class ChunkFileWriter {
 public:
  // The file is created with `createMode` or truncated.
  ChunkFileWriter(QString path, int createMode, int queued, std::function<void()> onChange);
  ~ChunkFileWriter();
  ChunkFileWriter(const ChunkFileWriter&) = delete;
  ChunkFileWriter& operator=(const ChunkFileWriter&) = delete;

  bool hasRoom() const;
  void put(quint64 offset, QByteArray bytes);
  void finish();
  // Every chunk written and flushed after finish().
  bool done() const;
  std::exception_ptr failure() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace quorindal
