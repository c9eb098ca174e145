#pragma once

// Our own shell scripts (key installation, the tmux and screen commands, probes) are written
// for a POSIX shell, but a command line sent to a host runs through the account's login shell,
// which may be fish or tcsh. So a script goes as the standard input of `sh -s`, and the command
// line itself is two words every shell reads alike.

#include "ssh/manager/remote_command_runner.h"

#include <QString>

#include <chrono>

namespace quorindal {

inline const QString kRemoteScriptCommand = QStringLiteral("sh -s");

// What `sh -s` reads: the script as one compound command, read whole before any of it runs, so
// that nothing it starts takes the rest of it as its own input.
QString remoteScriptInput(const QString& script);

// Runs one of our scripts that way; fails as RemoteCommandRunner::exec does.
QCoro::Task<SshExecResult> runRemoteScript(RemoteCommandRunner& runner, QString script,
                                           std::chrono::milliseconds timeout);

// A command of ours for a pseudo-terminal, whose standard input is the user's keyboard:
// `sh -c '<command>'`. Single quotes keep the command as it is in sh, bash, zsh, fish and tcsh
// alike, as long as it holds no quote, backslash, "!" or line break; throws
// std::invalid_argument for one that does.
QString remoteShellCommand(const QString& command);

}  // namespace quorindal
