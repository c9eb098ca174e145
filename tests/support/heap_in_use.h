#pragma once

namespace quorindal::test {

// Bytes the program holds on the heap right now, every thread's allocations counted: the
// sanitizer allocator's own count under AddressSanitizer, malloc's otherwise.
long long heapBytesInUse();

// Descriptors the process holds open.
int openDescriptorCount();

}  // namespace quorindal::test
