#include "core/freed_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace quorindal {

namespace {

constexpr uint64_t kPagePresent = uint64_t(1) << 63;
constexpr uint64_t kPageSwapped = uint64_t(1) << 62;
constexpr uint64_t kPageOfAFile = uint64_t(1) << 61;

bool relocatesItsText(const dl_phdr_info& object) {
  for (int i = 0; i < object.dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = object.dlpi_phdr[i];
    if (header.p_type != PT_DYNAMIC) continue;
    for (auto* entry = reinterpret_cast<const ElfW(Dyn)*>(object.dlpi_addr + header.p_vaddr); entry->d_tag != DT_NULL;
         ++entry) {
      if (entry->d_tag == DT_TEXTREL || (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL))) return true;
    }
  }
  return false;
}

struct CodePages {
  int pagemap = -1;  // /proc/self/pagemap: for each page, whether it is resident and whose
  uintptr_t pageSize = 4096;
  size_t returned = 0;

  // Unmaps the pages of [start, end) in runs that hold none of the process's own (written, or
  // copied on a write, or swapped out): what stays mapped there reads as the file does.
  void giveBack(uintptr_t start, uintptr_t end) {
    constexpr size_t kBatch = 512;
    uint64_t entries[kBatch];
    uintptr_t run = start;  // the first page of the run not given back yet
    size_t resident = 0;    // of the run
    const auto endRun = [&](uintptr_t at) {
      if (at > run && resident > 0 && ::madvise(reinterpret_cast<void*>(run), at - run, MADV_DONTNEED) == 0)
        returned += resident;
      resident = 0;
    };
    uintptr_t page = start;
    while (page < end) {
      const size_t count = std::min<size_t>(kBatch, (end - page) / pageSize);
      const ssize_t read =
          ::pread(pagemap, entries, count * sizeof(uint64_t), off_t(page / pageSize * sizeof(uint64_t)));
      if (read != ssize_t(count * sizeof(uint64_t))) break;
      for (size_t i = 0; i < count; ++i, page += pageSize) {
        const uint64_t entry = entries[i];
        if ((entry & kPageSwapped) || ((entry & kPagePresent) && !(entry & kPageOfAFile))) {
          endRun(page);
          run = page + pageSize;
        } else if (entry & kPagePresent) {
          resident += pageSize;
        }
      }
    }
    endRun(page);
  }
};

// Called for each loaded object with the loader's list held, so that none is unloaded (and its
// addresses given to another) meanwhile.
int returnPagesOf(dl_phdr_info* object, size_t, void* data) {
  auto& pages = *static_cast<CodePages*>(data);
  // A segment the loader writes into while it relocates (text relocations) may be being written;
  // the kernel's own object (vDSO) is no file's.
  if (relocatesItsText(*object) || std::strncmp(object->dlpi_name, "linux-vdso", 10) == 0) return 0;
  for (int i = 0; i < object->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = object->dlpi_phdr[i];
    // Only segments never writable: the relocated constants (RELRO) live in a writable one.
    if (header.p_type != PT_LOAD || (header.p_flags & PF_W)) continue;
    const uintptr_t mask = ~(pages.pageSize - 1);
    const uintptr_t start = (object->dlpi_addr + header.p_vaddr) & mask;
    const uintptr_t end = (object->dlpi_addr + header.p_vaddr + header.p_memsz + pages.pageSize - 1) & mask;
    pages.giveBack(start, end);
  }
  return 0;
}

}  // namespace

size_t heapFreeBytes() { return ::mallinfo2().fordblks; }

void returnFreedMemory() { ::malloc_trim(0); }

size_t returnMappedCodePages() {
  CodePages pages;
  pages.pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (pages.pagemap < 0) return 0;
  pages.pageSize = uintptr_t(::sysconf(_SC_PAGESIZE));
  ::dl_iterate_phdr(returnPagesOf, &pages);
  ::close(pages.pagemap);
  return pages.returned;
}

size_t mappedFileBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "re");
  if (!statm) return 0;
  unsigned long size = 0;
  unsigned long resident = 0;
  unsigned long shared = 0;
  const bool read = std::fscanf(statm, "%lu %lu %lu", &size, &resident, &shared) == 3;
  std::fclose(statm);
  return read ? size_t(shared) * size_t(::sysconf(_SC_PAGESIZE)) : 0;
}

FreedMemoryReturner::FreedMemoryReturner(QObject* parent, std::chrono::milliseconds period, size_t threshold,
                                         std::chrono::milliseconds codePeriod)
    : QObject(parent), threshold_(threshold), filesAtRest_(mappedFileBytes()), filesAtLastLook_(filesAtRest_) {
  // Coarse timers: the looks need no precision, and may wait for another wake-up.
  timer_.setTimerType(Qt::VeryCoarseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { look(); });
  timer_.start(period);
  codeTimer_.setTimerType(Qt::VeryCoarseTimer);
  connect(&codeTimer_, &QTimer::timeout, this, [this] { lookAtCode(); });
  codeTimer_.start(codePeriod);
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

bool FreedMemoryReturner::lookAtCode() {
  const size_t files = mappedFileBytes();
  const size_t sinceLastLook = files > filesAtLastLook_ ? files - filesAtLastLook_ : 0;
  filesAtLastLook_ = files;
  if (codeReturned_) {
    codeReturned_ = false;
    // The code in use (painting, the event loop, a blinking cursor) comes back after a return:
    // what is mapped then is the level the next burst of work is measured from. More than it
    // takes is a burst that began meanwhile, measured from the return.
    if (sinceLastLook < 4 * threshold_) filesAtRest_ = files;
    return false;
  }
  // Work still running maps more code: its pages go once it is over.
  if (sinceLastLook >= threshold_ / 4 || files < filesAtRest_ + threshold_) return false;
  returnMappedCodePages();
  filesAtRest_ = filesAtLastLook_ = mappedFileBytes();
  codeReturned_ = true;
  return true;
}

}  // namespace quorindal
