/*
 * Moves a file between disk and memory on one detached thread per object, so the calling thread
 * only ever waits for a mutex. Object and thread share a State through a shared_ptr, which lives
 * until both have let go. On reading, run() fills the queue and take() empties it; on writing,
 * put() fills it and run() empties it. The destructors just set `stopping` and wake the thread, so
 * a callback may still run after the object is gone and must not depend on it.
 */
#include "ssh/files/sftp/chunk_file_pump.h"

#include "ssh/files/local_file_io.h"

#include <QFile>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace quorindal {

struct ChunkFileReader::State {
  QString path;
  qsizetype chunkSize = 0;
  size_t ahead = 0;
  std::function<void()> onReady;
  mutable std::mutex mutex;
  std::condition_variable room;
  std::deque<Chunk> chunks;
  bool atEnd = false;
  bool stopping = false;
  std::exception_ptr failure;

  // Half the queue, rounded down: with 32 ahead the thread sleeps at 32 chunks and goes on when 16
  // remain; with 1 it goes on when the queue is empty.
  size_t refillAt() const { return ahead / 2; }

  void run() {
    pthread_setname_np(pthread_self(), "quorindal-read");
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      finishWith(std::make_exception_ptr(localFailure(errno, QStringLiteral("Cannot open file"), path)));
      return;
    }
    quint64 offset = 0;
    while (true) {
      {
        // Once full, it waits until half is taken and then reads on: the transfer's thread
        // wakes it once per half queue, not once per chunk.
        std::unique_lock lock(mutex);
        if (chunks.size() >= ahead) room.wait(lock, [&] { return stopping || chunks.size() <= refillAt(); });
        // Stopping is looked at only here, between two reads, so a read under way is finished
        // first.
        if (stopping) break;
      }
      // Left uninitialised because read() overwrites it; the truncate() below cuts off what a
      // short read did not fill.
      QByteArray bytes(chunkSize, Qt::Uninitialized);
      const ssize_t got = ::read(fd, bytes.data(), size_t(chunkSize));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        finishWith(std::make_exception_ptr(localFailure(errno, QStringLiteral("Cannot read file"), path)));
        break;
      }
      if (got == 0) {
        finishWith(nullptr);
        break;
      }
      bytes.truncate(got);
      bool wasEmpty = false;
      {
        std::lock_guard lock(mutex);
        // Looked up under the same lock as the push. Otherwise a take() in between could find
        // nothing, and the new chunk would come in without a call.
        wasEmpty = chunks.empty();
        chunks.push_back({offset, std::move(bytes)});
      }
      offset += quint64(got);
      // A reader that found the queue empty waits for this one; otherwise it comes back for
      // the chunks on its own.
      if (wasEmpty) onReady();
    }
    ::close(fd);
  }

  // Chunks already queued stay there, so finished() turns true only when they are taken, while
  // failure() shows the error at once.
  void finishWith(std::exception_ptr error) {
    {
      std::lock_guard lock(mutex);
      atEnd = true;
      failure = error;
    }
    onReady();
  }
};

ChunkFileReader::ChunkFileReader(QString path, qsizetype chunkSize, int ahead, std::function<void()> onReady)
    : state_(std::make_shared<State>()) {
  state_->path = std::move(path);
  state_->chunkSize = chunkSize;
  state_->ahead = size_t(std::max(ahead, 1));
  state_->onReady = std::move(onReady);
  std::thread([state = state_] { state->run(); }).detach();
}

ChunkFileReader::~ChunkFileReader() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->room.notify_all();
}

std::optional<ChunkFileReader::Chunk> ChunkFileReader::take() {
  std::optional<Chunk> chunk;
  bool refill = false;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->chunks.empty()) return std::nullopt;
    chunk = std::move(state_->chunks.front());
    state_->chunks.pop_front();
    // Equality gives one wake per drain: with 32 ahead, going from 17 to 16 chunks notifies, going
    // from 16 to 15 does not.
    refill = state_->chunks.size() == state_->refillAt();
  }
  if (refill) state_->room.notify_one();
  return chunk;
}

bool ChunkFileReader::finished() const {
  std::lock_guard lock(state_->mutex);
  return state_->atEnd && state_->chunks.empty();
}

std::exception_ptr ChunkFileReader::failure() const {
  std::lock_guard lock(state_->mutex);
  return state_->failure;
}

struct ChunkFileWriter::State {
  QString path;
  int createMode = 0600;
  // Only hasRoom() looks at this. put() accepts chunks beyond it, so replies to reads already in
  // flight still find a place.
  size_t queued = 0;
  std::function<void()> onChange;
  mutable std::mutex mutex;
  std::condition_variable work;
  std::deque<ChunkFileReader::Chunk> chunks;
  bool finishing = false;
  bool done = false;
  bool stopping = false;
  std::exception_ptr failure;

  void run() {
    pthread_setname_np(pthread_self(), "quorindal-write");
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode_t(createMode));
    if (fd < 0) {
      end(std::make_exception_ptr(localFailure(errno, QStringLiteral("Cannot open file"), path)));
      return;
    }
    while (true) {
      ChunkFileReader::Chunk chunk;
      {
        std::unique_lock lock(mutex);
        // `finishing` does not cut the queue short: waiting chunks are written one per round, and
        // the flush comes when none is left.
        work.wait(lock, [&] { return stopping || finishing || !chunks.empty(); });
        if (stopping) break;
        if (chunks.empty()) {  // finishing, all written
          // end() locks the same mutex and fsync() may take long, so the lock is given up first.
          lock.unlock();
          end(::fsync(fd) == 0
                  ? nullptr
                  : std::make_exception_ptr(localFailure(errno, QStringLiteral("Cannot write file"), path)));
          break;
        }
        chunk = std::move(chunks.front());
        chunks.pop_front();
      }
      if (!writeAll(fd, chunk)) {
        end(std::make_exception_ptr(localFailure(errno, QStringLiteral("Cannot write file"), path)));
        break;
      }
      onChange();
    }
    ::close(fd);
  }

  // Writing at the chunk's own offset lets chunks come in any order. A short write goes on where
  // it stopped: after 4096 of 10000 bytes at offset 20000, the next call writes 5904 bytes at
  // 24096. On false, errno still holds the reason.
  static bool writeAll(int fd, const ChunkFileReader::Chunk& chunk) {
    qsizetype written = 0;
    while (written < chunk.bytes.size()) {
      const ssize_t n = ::pwrite(fd, chunk.bytes.constData() + written, size_t(chunk.bytes.size() - written),
                                 off_t(chunk.offset + quint64(written)));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      written += n;
    }
    return true;
  }

  void end(std::exception_ptr error) {
    {
      std::lock_guard lock(mutex);
      done = true;
      failure = error;
      // What is left is dropped; from here on hasRoom() is false and put() ignores its chunk.
      chunks.clear();
    }
    onChange();
  }
};

ChunkFileWriter::ChunkFileWriter(QString path, int createMode, int queued, std::function<void()> onChange)
    : state_(std::make_shared<State>()) {
  state_->path = std::move(path);
  state_->createMode = createMode;
  state_->queued = size_t(std::max(queued, 1));
  state_->onChange = std::move(onChange);
  std::thread([state = state_] { state->run(); }).detach();
}

ChunkFileWriter::~ChunkFileWriter() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->work.notify_all();
}

bool ChunkFileWriter::hasRoom() const {
  std::lock_guard lock(state_->mutex);
  return !state_->done && state_->chunks.size() < state_->queued;
}

void ChunkFileWriter::put(quint64 offset, QByteArray bytes) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->done) return;
    state_->chunks.push_back({offset, std::move(bytes)});
  }
  state_->work.notify_one();
}

// Call it after the last put(): once the thread has found the queue empty and ended, later chunks
// are dropped.
void ChunkFileWriter::finish() {
  {
    std::lock_guard lock(state_->mutex);
    state_->finishing = true;
  }
  state_->work.notify_one();
}

bool ChunkFileWriter::done() const {
  std::lock_guard lock(state_->mutex);
  return state_->done;
}

std::exception_ptr ChunkFileWriter::failure() const {
  std::lock_guard lock(state_->mutex);
  return state_->failure;
}

}  // namespace quorindal
