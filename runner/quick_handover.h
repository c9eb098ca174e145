#pragma once

// A later launch without files (the menu or dock entry clicked again) only has to tell the
// running instance "show yourself". This does it before any library of the program is loaded:
// it speaks the single instance's protocol over its socket with the C library alone. Anything
// out of the ordinary (files to hand over, no runtime folder of ours alone, no instance
// listening, no "ok") is left to the program itself, which then decides as it always does.

#include <chrono>
#include <string>

namespace quorindal {

enum class QuickHandover {
  handedOver,  // the running instance took the launch: end with status 0
  notTried,    // nothing was sent: the program starts and decides
  failed,      // sent, but without an "ok" in time: the program starts and decides
};

// `runtimeFolder`: the user's runtime folder ($XDG_RUNTIME_DIR); the instance's folder is its
// "quorindal" folder. Both must be directories that only this user can enter.
QuickHandover handOverWithoutFiles(const std::string& runtimeFolder,
                                   std::chrono::milliseconds limit = std::chrono::seconds(3));

// The instance's socket under `runtimeFolder`, once both folders are ours alone; empty otherwise.
std::string quickHandoverSocket(const std::string& runtimeFolder);

}  // namespace quorindal
