#include "core/freed_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <elf.h>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace quorindal {

namespace {

// A mapping of a file that holds none of the process's own pages: nothing copied on a write,
// nothing swapped, so what is mapped there reads as the file does.
struct FileMapping {
  uintptr_t start = 0;
  uintptr_t end = 0;
  size_t residentBytes = 0;
};

// The private, read-only mappings of files with resident pages, none of them the process's own,
// in address order (as /proc lists them).
std::vector<FileMapping> unmodifiedFileMappings() {
  std::vector<FileMapping> mappings;
  std::FILE* smaps = std::fopen("/proc/self/smaps", "re");
  if (!smaps) return mappings;
  char* line = nullptr;
  size_t capacity = 0;
  FileMapping current;
  bool candidate = false;
  bool ownPages = false;
  const auto finish = [&] {
    if (candidate && !ownPages && current.residentBytes > 0) mappings.push_back(current);
    candidate = false;
  };
  while (::getline(&line, &capacity, smaps) > 0) {
    unsigned long start = 0;
    unsigned long end = 0;
    char permissions[5] = {};
    int pathAt = 0;
    if (std::sscanf(line, "%lx-%lx %4s %*s %*s %*s %n", &start, &end, permissions, &pathAt) == 3 && pathAt > 0) {
      finish();
      current = {uintptr_t(start), uintptr_t(end), 0};
      // Read-only and private, of a file (not [vdso], an anonymous map or a device).
      candidate = permissions[1] != 'w' && permissions[3] == 'p' && line[pathAt] == '/' &&
                  std::strncmp(line + pathAt, "/dev/", 5) != 0;
      ownPages = false;
      continue;
    }
    unsigned long kib = 0;
    if (std::sscanf(line, "Rss: %lu kB", &kib) == 1) current.residentBytes = size_t(kib) * 1024;
    if ((std::sscanf(line, "Anonymous: %lu kB", &kib) == 1 || std::sscanf(line, "Swap: %lu kB", &kib) == 1) && kib > 0)
      ownPages = true;
  }
  finish();
  std::free(line);
  std::fclose(smaps);
  return mappings;
}

struct CodePages {
  std::vector<FileMapping> mappings;
  size_t returned = 0;
};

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

// Called for each loaded object with the loader's list held, so that none is unloaded (and its
// addresses given to another) meanwhile.
int returnPagesOf(dl_phdr_info* object, size_t, void* data) {
  auto& pages = *static_cast<CodePages*>(data);
  // A segment the loader writes into while it relocates (text relocations) may hold pages that
  // differ from the file's even where smaps was read before.
  if (relocatesItsText(*object)) return 0;
  const uintptr_t pageSize = uintptr_t(::sysconf(_SC_PAGESIZE));
  for (int i = 0; i < object->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = object->dlpi_phdr[i];
    // Only segments never writable: the relocated constants (RELRO) live in a writable one.
    if (header.p_type != PT_LOAD || (header.p_flags & PF_W)) continue;
    const uintptr_t start = (object->dlpi_addr + header.p_vaddr) & ~(pageSize - 1);
    const uintptr_t end = (object->dlpi_addr + header.p_vaddr + header.p_memsz + pageSize - 1) & ~(pageSize - 1);
    auto mapping = std::lower_bound(pages.mappings.begin(), pages.mappings.end(), start,
                                    [](const FileMapping& m, uintptr_t at) { return m.start < at; });
    for (; mapping != pages.mappings.end() && mapping->end <= end; ++mapping) {
      if (::madvise(reinterpret_cast<void*>(mapping->start), mapping->end - mapping->start, MADV_DONTNEED) == 0)
        pages.returned += mapping->residentBytes;
    }
  }
  return 0;
}

}  // namespace

size_t heapFreeBytes() { return ::mallinfo2().fordblks; }

void returnFreedMemory() { ::malloc_trim(0); }

size_t returnMappedCodePages() {
  CodePages pages{unmodifiedFileMappings()};
  if (!pages.mappings.empty()) ::dl_iterate_phdr(returnPagesOf, &pages);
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

FreedMemoryReturner::FreedMemoryReturner(QObject* parent, std::chrono::milliseconds period, size_t threshold)
    : QObject(parent), threshold_(threshold), filesAtLastReturn_(mappedFileBytes()) {
  // A coarse timer: the look needs no precision, and may wait for another wake-up.
  timer_.setTimerType(Qt::VeryCoarseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] {
    look();
    lookAtCode();
  });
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

bool FreedMemoryReturner::lookAtCode() {
  const size_t files = mappedFileBytes();
  // The code in use (painting, the event loop, a blinking cursor) comes back in the look after
  // a return: measured from there on, it alone brings no other return.
  if (codeReturned_) {
    codeReturned_ = false;
    filesAtLastReturn_ = files;
    return false;
  }
  if (files < filesAtLastReturn_ + threshold_) return false;
  returnMappedCodePages();
  codeReturned_ = true;
  return true;
}

}  // namespace quorindal
