#include "core/freed_memory.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <link.h>
#include <sys/mman.h>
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

int relocatedTarget() { return 7; }

// In this program's relocated constants (RELRO): the loader wrote the address here, so the page is
// the process's own, and the file holds no address there.
int (*const kRelocated[])() = {&relocatedTarget};

// A page of this program's read-only constants, written below as a debugger writes into code.
alignas(4096) const unsigned char kPatchedPage[4096] = {1};

// Reads one byte of each page of the loaded libraries' read-only segments until `bytes` were read,
// as code running maps them.
void touchLoadedPages(size_t bytes) {
  struct Reading {
    size_t left;
    unsigned char sum = 0;
  } reading{bytes};
  ::dl_iterate_phdr(
      [](dl_phdr_info* object, size_t, void* data) {
        auto& reading = *static_cast<Reading*>(data);
        for (int i = 0; i < object->dlpi_phnum && reading.left > 0; ++i) {
          const ElfW(Phdr)& header = object->dlpi_phdr[i];
          if (header.p_type != PT_LOAD || (header.p_flags & PF_W)) continue;
          const auto* start = reinterpret_cast<const volatile unsigned char*>(object->dlpi_addr + header.p_vaddr);
          for (size_t at = 0; at < header.p_filesz && reading.left > 0; at += 4096) {
            reading.sum = reading.sum + start[at];
            reading.left -= std::min<size_t>(reading.left, 4096);
          }
        }
        return reading.left > 0 ? 0 : 1;
      },
      &reading);
}

TEST(FreedMemoryTest, CodePagesGoBackOnceABurstOfWorkIsOverAndNotForTheCodeInUse) {
  returnMappedCodePages();
  FreedMemoryReturner returner(nullptr, std::chrono::hours(1), 4 * kMiB, std::chrono::hours(1));
  touchLoadedPages(kMiB);
  returner.lookAtCode();
  EXPECT_FALSE(returner.lookAtCode()) << "less than the threshold was mapped";

  touchLoadedPages(16 * kMiB);
  EXPECT_FALSE(returner.lookAtCode()) << "the work was still mapping code";
  const size_t before = residentBytes();
  EXPECT_TRUE(returner.lookAtCode());
  EXPECT_GT(before, residentBytes() + 8 * kMiB) << "the mapped code stayed resident";

  // What comes back after a return is the code in use: no return for it, however long it runs.
  touchLoadedPages(8 * kMiB);
  for (int look = 0; look < 3; ++look) EXPECT_FALSE(returner.lookAtCode()) << look;
  touchLoadedPages(16 * kMiB);
  returner.lookAtCode();
  EXPECT_TRUE(returner.lookAtCode()) << "more code ran since";

  // A burst that began right after a return is no code in use: its pages go once it is over.
  touchLoadedPages(40 * kMiB);
  EXPECT_FALSE(returner.lookAtCode());
  EXPECT_TRUE(returner.lookAtCode());
}

TEST(FreedMemoryTest, CodePagesGoBackAndWhatTheProcessWroteStays) {
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  ASSERT_EQ(pageSize, 4096);
  auto* patched = const_cast<unsigned char*>(kPatchedPage);
  ASSERT_EQ(::mprotect(patched, 4096, PROT_READ | PROT_WRITE), 0);
  patched[0] = 2;
  ASSERT_EQ(::mprotect(patched, 4096, PROT_READ), 0);

  const size_t before = residentBytes();
  const size_t returned = returnMappedCodePages();
  EXPECT_GT(returned, kMiB) << "the libraries' code stayed mapped";
  EXPECT_LT(residentBytes(), before);

  // Read through volatile pointers: the compiler would fold the constants' values.
  int (*const* volatile relocated)() = kRelocated;
  EXPECT_EQ(relocated[0], &relocatedTarget) << "relocated constants went back to the file's";
  EXPECT_EQ(relocated[0](), 7);
  const unsigned char* volatile page = kPatchedPage;
  EXPECT_EQ(page[0], 2) << "a written page went back to the file's";
  // The code given back runs again.
  EXPECT_EQ(QString::number(returned).toULongLong(), returned);
}

}  // namespace
}  // namespace quorindal
