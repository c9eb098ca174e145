#pragma once

#include "ssh/transport/ssh_endpoint.h"
#include "vault/host_path.h"
#include "vault/vault_enums.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorindal {

// What one SSH session connects to: a vault host (or a typed address) as the session manager
// read it when the session was opened.
struct SessionSpec {
  SshEndpoint endpoint;           // the primary address, port and login name
  QString label;                  // the host's label, or its address when the label is empty
  std::optional<QString> hostId;  // none for a typed address
  SessionPersistence persistence = SessionPersistence::auto_;
  std::optional<QString> terminalPaletteId;
  std::optional<QString> startupSnippetId;  // run after the first attach
  QList<HostPath> paths;                    // only for hosts with two or more paths
  std::optional<HostPath> lastPath;         // the path that last worked (multi-path hosts)
  std::optional<HostPath> viaPath;          // a path the caller forces
  bool deviceHost = false;                  // one of the user's own computers

  // `paths`, or the primary endpoint alone (with an empty label) when there are none.
  QList<HostPath> accessPaths() const;
  // A copy forcing `via`; none keeps the current via path.
  SessionSpec copyWith(const std::optional<HostPath>& via) const;

  bool operator==(const SessionSpec&) const = default;
};

}  // namespace quorindal
