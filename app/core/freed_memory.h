#pragma once

// The C library keeps heap memory that was freed for later allocations instead of giving its
// pages back: after the start, an unlock or a screen built and let go, megabytes of it stay
// resident in a program that then idles with one terminal. This gives them back.

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstddef>

namespace quorindal {

// Bytes freed in the heap that the allocator holds, resident or not.
size_t heapFreeBytes();

// Gives the pages of freed heap memory back to the system (they read as zero pages again if
// reused). Costs a walk of the allocator's free lists: a millisecond or so.
void returnFreedMemory();

// Unmaps the resident pages of the loaded libraries' code and constants: the kernel maps them
// sixteen at a time around each one touched and keeps them for the process's life, those of code
// that ran once (the start, an unlock, a screen built) and the loader's symbol and relocation
// tables with the rest. Their content is the file's, so a page touched again comes back from the
// page cache; a mapping holding any page of the process's own (written, or copied on a write) is
// left alone. Answers the bytes no longer mapped. Costs a read of /proc/self/smaps: a few
// milliseconds.
size_t returnMappedCodePages();

// Bytes of files the process has resident: its libraries' code and constants, mapped files, shared
// memory. Read from counters the kernel keeps: cheap.
size_t mappedFileBytes();

// Looks every `period` on its thread's loop: gives freed heap memory back once at least
// `threshold` bytes were freed or reused since the last time it did, and the libraries' code
// pages once at least `threshold` more bytes of files are mapped than in the look after it last
// did (a burst of work, such as the start, an unlock or a screen built, ran code that may not
// run again).
class FreedMemoryReturner : public QObject {
 public:
  static constexpr size_t kThreshold = 1024 * 1024;
  static constexpr std::chrono::milliseconds kPeriod{3000};

  explicit FreedMemoryReturner(QObject* parent = nullptr, std::chrono::milliseconds period = kPeriod,
                               size_t threshold = kThreshold);

  // Looks at the heap now; answers whether memory was given back.
  bool look();
  // Looks at the mapped code now; answers whether its pages were given back.
  bool lookAtCode();

 private:
  QTimer timer_;
  size_t threshold_;
  size_t freeAtLastReturn_ = 0;
  size_t filesAtLastReturn_ = 0;
  bool codeReturned_ = false;
};

}  // namespace quorindal
