#include "support/heap_in_use.h"

#include <QDir>

#include <malloc.h>

#ifdef __SANITIZE_ADDRESS__
#include <cstddef>
// The sanitizer runtime's count of live allocations (g++ ships no header declaring it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace quorindal::test {

long long heapBytesInUse() {
#ifdef __SANITIZE_ADDRESS__
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
  return static_cast<long long>(mallinfo2().uordblks);
#endif
}

long long heapAndMappedBytesInUse() {
#ifdef __SANITIZE_ADDRESS__
  return heapBytesInUse();
#else
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long long>(info.uordblks + info.hblkhd);
#endif
}

int openDescriptorCount() {
  return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::Files).size());
}

}  // namespace quorindal::test
