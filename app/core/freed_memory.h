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

// Looks at the heap every `period` on its thread's loop and gives freed memory back once at
// least `threshold` bytes were freed or reused since the last time it did.
class FreedMemoryReturner : public QObject {
 public:
  static constexpr size_t kThreshold = 1024 * 1024;
  static constexpr std::chrono::milliseconds kPeriod{3000};

  explicit FreedMemoryReturner(QObject* parent = nullptr, std::chrono::milliseconds period = kPeriod,
                               size_t threshold = kThreshold);

  // Looks now; answers whether memory was given back.
  bool look();

 private:
  QTimer timer_;
  size_t threshold_;
  size_t freeAtLastReturn_ = 0;
};

}  // namespace quorindal
