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
// left alone. Answers the bytes no longer mapped. Costs a read of the page table's entries of
// those segments (/proc/self/pagemap): about a millisecond.
size_t returnMappedCodePages();

// Bytes of files the process has resident: its libraries' code and constants, mapped files, shared
// memory. Read from counters the kernel keeps: cheap.
size_t mappedFileBytes();

// Looks at the heap every `period` on its thread's loop and gives freed memory back once at
// least `threshold` bytes were freed or reused since the last time it did. Looks at the mapped
// code every `codePeriod`: once a burst of work (the start, an unlock, a screen built) is over,
// that is once a look finds little more mapped than the one before, and at least `threshold`
// more bytes of files are mapped than when the code in use had last come back, it gives the
// code pages back.
class FreedMemoryReturner : public QObject {
 public:
  static constexpr size_t kThreshold = 1024 * 1024;
  static constexpr std::chrono::milliseconds kPeriod{3000};
  static constexpr std::chrono::milliseconds kCodePeriod{1000};

  explicit FreedMemoryReturner(QObject* parent = nullptr, std::chrono::milliseconds period = kPeriod,
                               size_t threshold = kThreshold, std::chrono::milliseconds codePeriod = kCodePeriod);

  // Looks at the heap now; answers whether memory was given back.
  bool look();
  // Looks at the mapped code now; answers whether its pages were given back.
  bool lookAtCode();

 private:
  QTimer timer_;
  QTimer codeTimer_;
  size_t threshold_;
  size_t freeAtLastReturn_ = 0;
  size_t filesAtRest_ = 0;
  size_t filesAtLastLook_ = 0;
  bool codeReturned_ = false;
};

}  // namespace quorindal
