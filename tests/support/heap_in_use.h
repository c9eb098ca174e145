#pragma once

namespace quorindal::test {

// Bytes the program holds on the heap right now, every thread's allocations counted: the
// sanitizer allocator's own count under AddressSanitizer, malloc's otherwise.
long long heapBytesInUse();
// The same with the large blocks malloc maps on their own, outside its arenas (a buffer of a
// megabyte, say): for peaks, where such a block matters.
long long heapAndMappedBytesInUse();

// Descriptors the process holds open.
int openDescriptorCount();

}  // namespace quorindal::test
