#pragma once

// libsodium, libssh and libcrypto are opened on their first call (core/late_bound/late_bound_library.h).
// Work that is about to need them and has time to spare (an unlock's Argon2id, a few hundred
// milliseconds) opens them meanwhile on a thread of its own, so that the first call finds them
// loaded. Only the first call of this starts anything.
namespace quorindal {

void loadLateBoundLibrariesMeanwhile();

}  // namespace quorindal
