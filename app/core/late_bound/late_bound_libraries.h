#pragma once

// The late-bound libraries are opened on their first call (core/late_bound/late_bound_library.h).
// Work that is about to need libsodium, libcrypto and libssh and has time to spare (an unlock's
// Argon2id, a few hundred milliseconds) opens those meanwhile on a thread of its own, so that
// their first calls find them loaded. Only the first call of this starts anything.
namespace quorindal {

void loadLateBoundLibrariesMeanwhile();

}  // namespace quorindal
