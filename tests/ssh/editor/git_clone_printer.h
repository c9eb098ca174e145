#pragma once

// Readable clone results in test failures.

#include "ssh/editor/git_clone_output.h"

#include <ostream>

namespace quorindal {

inline void PrintTo(const GitCloneResult& result, std::ostream* out) {
  static const char* const names[] = {"noGit",    "oldGit",  "exists",       "auth",
                                      "notFound", "network", "notConnected", "other"};
  *out << "{path: " << (result.path ? '"' + result.path->toStdString() + '"' : std::string("none"))
       << ", failure: " << (result.failure ? names[int(*result.failure)] : "none")
       << ", detail: " << (result.detail ? '"' + result.detail->toStdString() + '"' : std::string("none")) << "}";
}

}  // namespace quorindal
