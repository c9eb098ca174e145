#pragma once

// Chromium's flags for this process, settled in its environment, where Qt WebEngine reads them
// when the browser first opens: no GPU without a display, no sandbox only for root (which
// Chromium refuses otherwise), and never a debugging port, through which any local process could
// drive the pages.
//
// The C library's getenv reads the environment without a lock, and a setenv that adds a
// variable may free the array a getenv beside it still reads: the launcher calls this before it
// starts any thread. Plain C++ without Qt, as the launcher loads no Qt. A later call changes
// nothing once the flags are settled, so it is safe beside other threads.

#include <optional>
#include <string>

namespace quorindal {

void prepareWebEngine();

// The flags prepareWebEngine sets from the `current` ones (null: unset) on `platform` (null:
// unset), or none when they already hold what the process needs.
std::optional<std::string> chromiumFlagsToSet(const char* current, const char* platform, bool root);

}  // namespace quorindal
