#pragma once

// The short POSIX shell scripts through which a session link changes hosts, the lines they
// write and the reading of their answers. Every script is run as `sh -s` with the script on
// its standard input (never on a command line another local user could read, and alike under
// any login shell), and prints marker lines starting "quorindal:link:"; callers read only those.
//
// What a link leaves on the session's host: a private link folder (ssh_config, known_hosts,
// the throwaway private key, and agent.sock pointing at the forwarding connection's agent)
// and a fenced Include block at the top of ~/.ssh/config. On a target reached with a
// throwaway key: one restricted, expiring authorized_keys line marked with the link id.

#include "ssh/links/session_link.h"
#include "ssh/transport/ssh_exec_result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorindal {

// One Host entry of a link's client configuration.
struct LinkConfigBlock {
  QString alias;
  QString hostName;
  int port = 22;
  QString user;
  LinkMechanism mechanism = LinkMechanism::ephemeralKey;
  bool hostKeyKnown = true;
  bool operator==(const LinkConfigBlock&) const = default;
};

class LinkScripts {
 public:
  // The builders throw InvalidArgumentError with the texts given at each.

  // `expiry-time="…",restrict,pty <type> <data> quorindal-link:<id>`; the comment is dropped.
  // "not a public key line" for fewer than two fields.
  static QString authorizedKeysLine(const QDateTime& expiry, const QString& linkId, const QString& publicKeyLine);
  // UTC, "yyyyMMddhhmm" and "Z"; seconds dropped.
  static QString expiryTime(const QDateTime& time);
  static QStringList knownHostsLines(const QString& host, const QStringList& lines, int port);
  static QStringList fingerprintsOf(const QStringList& lines);
  // Nine lines; "invalid alias: …", "HostName contains characters ssh_config cannot take: …",
  // the same for "User".
  static QStringList configBlockLines(const LinkConfigBlock& block);

  // "key text collides with the heredoc delimiter" for a key holding the delimiter.
  static QString provisionScript(const QList<LinkConfigBlock>& blocks, const QStringList& knownHosts,
                                 const QString& linkId, const std::optional<QString>& privateKey);
  static QString rewriteScript(const QList<LinkConfigBlock>& blocks, const QString& linkFolder,
                               const QStringList& knownHosts);
  static QString revokeScript(const QString& linkFolder, const QString& linkId);
  // "one line" for a line holding a line break.
  static QString addAuthorizedKeyScript(const QString& line, const QString& linkId);
  static QString removeAuthorizedKeyScript(const QString& linkId);

  // Whether the session's host has a forwarded agent ("quorindal:link:agent:yes").
  static QString agentProbeScript();
  // Points the link folder's agent.sock at the current connection's agent, once the folder
  // proves a directory of the user's own rather than a symbolic link.
  static QString agentRepointScript(const QString& linkFolder);
  // The target's public host keys.
  static QString hostKeyListingScript();

  static bool ok(const SshExecResult& result);
  static bool agentSeen(const QString& output);
  static std::optional<QString> dirOf(const QString& output);
  static std::optional<QString> errorOf(const SshExecResult& result);
  static std::optional<int> removedCount(const SshExecResult& result);
  // Whether a line, trimmed, equals "quorindal:link:" followed by `marker`.
  static bool hasMarker(const QString& output, const QString& marker);
};

}  // namespace quorindal
