#pragma once

namespace quorindal {

// Keeps the unlocked vault out of reach of the rest of the system: the process leaves no core
// dump, and other processes of the same user can no longer attach to it or read its memory
// (/proc/<pid>/mem). Called once, first thing in the program.
void keepProcessMemoryPrivate();

}  // namespace quorindal
