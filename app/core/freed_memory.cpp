#include "core/freed_memory.h"

#include <malloc.h>

namespace quorindal {

size_t heapFreeBytes() { return ::mallinfo2().fordblks; }

void returnFreedMemory() { ::malloc_trim(0); }

FreedMemoryReturner::FreedMemoryReturner(QObject* parent, std::chrono::milliseconds period, size_t threshold)
    : QObject(parent), threshold_(threshold) {
  // A coarse timer: the look needs no precision, and may wait for another wake-up.
  timer_.setTimerType(Qt::VeryCoarseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { look(); });
  timer_.start(period);
}

bool FreedMemoryReturner::look() {
  // Pages given back stay on the free lists: only a change of what is free since then (more
  // freed, or some reused and freed again) can have made new resident pages free.
  const size_t free = heapFreeBytes();
  const size_t change = free > freeAtLastReturn_ ? free - freeAtLastReturn_ : freeAtLastReturn_ - free;
  if (change < threshold_) return false;
  returnFreedMemory();
  freeAtLastReturn_ = heapFreeBytes();
  return true;
}

}  // namespace quorindal
