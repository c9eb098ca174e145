#pragma once

// The `ssh` command line of a saved host, for the user to paste into a shell, and a host's
// copy with a new time, id, label or group.

#include "core/timestamp.h"
#include "vault/host_item.h"
#include "vault/identity_item.h"

#include <QString>

#include <optional>

namespace quorindal {

// The word as a POSIX shell reads it back: unchanged when made only of letters, digits and
// @%+=:,./_- , else in single quotes (a quote inside written '\'').
QString shellWord(const QString& word);

// "ssh [-p PORT] [USER@]ADDRESS" with the identity's user name first, else the host's. Only
// the primary address and port are used. None when the user name or the address begins with
// "-": ssh would read it as an option (-oProxyCommand=… runs a command), quoted or not.
std::optional<QString> sshCommandFor(const HostItem& host, const IdentityItem* identity = nullptr);

// The host with `updatedAt` and, when given, another id or label. `groupId` left out keeps the
// group; given as none it takes the host out of its group.
HostItemPtr hostWith(const HostItem& host, Timestamp updatedAt, std::optional<QString> id = std::nullopt,
                     std::optional<QString> label = std::nullopt,
                     std::optional<std::optional<QString>> groupId = std::nullopt);

// The label a conflict copy keeps when the user keeps it: without " (conflict)" and trailing
// spaces, or the whole label when nothing else is left.
QString keptConflictLabel(const QString& label);

}  // namespace quorindal
