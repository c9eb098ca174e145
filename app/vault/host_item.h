#pragma once

// A saved host: its primary endpoint, further access paths and login choices.

#include "vault/host_path.h"
#include "vault/vault_enums.h"
#include "vault/vault_item.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorindal {

class HostItem final : public VaultItem {
 public:
  struct Fields {
    QString label;
    QString address;
    int port = 22;
    QList<HostPath> paths;  // empty when the primary endpoint is the only one
    std::optional<QString> groupId;
    std::optional<QString> identityId;
    std::optional<QString> username;
    std::optional<QString> password;  // when absent the identity's password serves
    std::optional<QString> sshKeyId;
    QStringList tags;
    SessionPersistence persistence = SessionPersistence::auto_;
    std::optional<QString> terminalPaletteId;
    std::optional<QString> startupSnippetId;
    std::optional<Timestamp> lastConnectedAt;  // device-local, never stored in the record map
  };

  // What `copyWith` changes; an empty optional keeps the current value.
  struct Changes {
    std::optional<QString> id;
    std::optional<Timestamp> updatedAt;
    std::optional<QString> label;
    std::optional<QString> address;
    std::optional<int> port;
    std::optional<QList<HostPath>> paths;
    std::optional<QString> groupId;
    std::optional<QString> username;
    std::optional<QString> sshKeyId;
    std::optional<SessionPersistence> persistence;
    std::optional<Timestamp> lastConnectedAt;
    bool clearGroup = false;   // wins over `groupId`
    bool clearSshKey = false;  // wins over `sshKeyId`
  };

  static constexpr VaultItemType kType = VaultItemType::host;

  HostItem(QString id, Timestamp updatedAt, Fields fields);
  HostItem(QString id, Timestamp updatedAt) : HostItem(std::move(id), updatedAt, Fields{}) {}
  HostItem(const HostItem& other);
  VaultItemType type() const override { return kType; }
  Fields fields() const;

  const QString& label() const { return label_; }
  const QString& address() const { return address_; }
  int port() const { return port_; }
  const QList<HostPath>& paths() const { return rare().paths; }
  const std::optional<QString>& groupId() const { return rare().groupId; }
  const std::optional<QString>& identityId() const { return rare().identityId; }
  const std::optional<QString>& username() const { return username_; }
  const std::optional<QString>& password() const { return rare().password; }
  const std::optional<QString>& sshKeyId() const { return rare().sshKeyId; }
  const QStringList& tags() const { return rare().tags; }
  SessionPersistence persistence() const { return persistence_; }
  const std::optional<QString>& terminalPaletteId() const { return rare().terminalPaletteId; }
  const std::optional<QString>& startupSnippetId() const { return rare().startupSnippetId; }
  const std::optional<Timestamp>& lastConnectedAt() const { return rare().lastConnectedAt; }

  // Identity, password, tags, palette and startup snippet are always carried over.
  std::shared_ptr<const HostItem> copyWith(const Changes& changes) const;

  // The endpoints in order of preference, the primary endpoint first.
  QList<HostPath> accessPaths() const;
  bool hasMultiplePaths() const { return accessPaths().size() > 1; }
  // The first access path whose address:port equals `key`.
  std::optional<HostPath> pathByKey(const QString& key) const;

 private:
  // What most hosts leave unset, kept apart and made only when something of it is set: a vault
  // holds thousands of hosts, and these fields held two hundred bytes of each.
  struct Rare {
    QList<HostPath> paths;
    std::optional<QString> groupId;
    std::optional<QString> identityId;
    std::optional<QString> password;
    std::optional<QString> sshKeyId;
    QStringList tags;
    std::optional<QString> terminalPaletteId;
    std::optional<QString> startupSnippetId;
    std::optional<Timestamp> lastConnectedAt;
  };
  const Rare& rare() const;

  QString label_;
  QString address_;
  std::optional<QString> username_;
  int port_ = 22;
  SessionPersistence persistence_ = SessionPersistence::auto_;
  std::unique_ptr<const Rare> rare_;  // null when none of it is set
};

using HostItemPtr = std::shared_ptr<const HostItem>;

}  // namespace quorindal
