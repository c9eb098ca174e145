#include "core/freed_memory.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace quorindal {
namespace {

constexpr size_t kMiB = 1024 * 1024;

size_t residentBytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toULongLong() * size_t(::sysconf(_SC_PAGESIZE)) : 0;
}

// `bytes` freed in blocks of 64 KiB between blocks kept, all written to: freed memory inside the
// heap that cannot join its top, which the allocator never gives back by itself. Answers the
// kept blocks.
std::vector<void*> freedInsideTheHeap(size_t bytes) {
  std::vector<void*> blocks;
  for (size_t taken = 0; taken < 2 * bytes; taken += 64 * 1024) {
    void* block = std::malloc(64 * 1024);
    std::memset(block, 1, 64 * 1024);
    asm volatile("" : : "r"(block) : "memory");  // written for real, not optimised away
    blocks.push_back(block);
  }
  std::vector<void*> kept;
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (i % 2 == 1) {
      std::free(blocks[i]);
    } else {
      kept.push_back(blocks[i]);
    }
  }
  return kept;
}

TEST(FreedMemoryTest, FreedHeapMemoryIsGivenBackOnceAndOnlyWhenEnoughWasFreed) {
  FreedMemoryReturner returner(nullptr, std::chrono::hours(1), 4 * kMiB);
  returner.look();  // what the process had freed before the case

  const std::vector<void*> small = freedInsideTheHeap(kMiB);
  EXPECT_FALSE(returner.look()) << "less than the threshold was freed";

  const std::vector<void*> large = freedInsideTheHeap(32 * kMiB);
  const size_t before = residentBytes();
  EXPECT_TRUE(returner.look());
  EXPECT_GT(before, residentBytes() + 24 * kMiB) << "the freed pages stayed resident";
  EXPECT_FALSE(returner.look()) << "nothing was freed since the memory was given back";

  for (void* block : small) std::free(block);
  for (void* block : large) std::free(block);
}

}  // namespace
}  // namespace quorindal
