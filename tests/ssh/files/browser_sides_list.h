#pragma once

#include "ssh/files/browser_sides.h"

#include <vector>

namespace quorindal::test {

// Every side the contract tests run on: the memory tree, a temporary folder, and the sshd
// fixture's SFTP in its variants.
std::vector<NamedSide> allSides();

}  // namespace quorindal::test
