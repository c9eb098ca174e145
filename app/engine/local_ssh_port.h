#pragma once

// The port of this computer's SSH server, which sharing this computer and session links lead
// to. It is 22; the end-to-end run, whose SSH server cannot take port 22, names another in the
// environment variable QUORINDAL_LOCAL_SSH_PORT, read once at start.

#include <QString>

namespace quorindal {

inline constexpr const char* kLocalSshPortVariable = "QUORINDAL_LOCAL_SSH_PORT";

// A decimal port from 1 to 65535, else 22.
int localSshPortFrom(const QString& value);
// localSshPortFrom of the variable (22 when it is not set).
int localSshPortFromEnvironment();

}  // namespace quorindal
