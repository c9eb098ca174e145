#include "vault/host_item.h"

#include <algorithm>

namespace quorindal {

HostItem::HostItem(QString id, Timestamp updatedAt, Fields fields)
    : VaultItem(std::move(id), updatedAt),
      label_(std::move(fields.label)),
      address_(std::move(fields.address)),
      username_(std::move(fields.username)),
      port_(fields.port),
      persistence_(fields.persistence) {
  const bool anyRare = !fields.paths.isEmpty() || fields.groupId || fields.identityId || fields.password ||
                       fields.sshKeyId || !fields.tags.isEmpty() || fields.terminalPaletteId ||
                       fields.startupSnippetId || fields.lastConnectedAt;
  if (!anyRare) return;
  rare_ = std::make_unique<const Rare>(Rare{
      .paths = std::move(fields.paths),
      .groupId = std::move(fields.groupId),
      .identityId = std::move(fields.identityId),
      .password = std::move(fields.password),
      .sshKeyId = std::move(fields.sshKeyId),
      .tags = std::move(fields.tags),
      .terminalPaletteId = std::move(fields.terminalPaletteId),
      .startupSnippetId = std::move(fields.startupSnippetId),
      .lastConnectedAt = fields.lastConnectedAt,
  });
}

HostItem::HostItem(const HostItem& other)
    : VaultItem(other),
      label_(other.label_),
      address_(other.address_),
      username_(other.username_),
      port_(other.port_),
      persistence_(other.persistence_),
      rare_(other.rare_ ? std::make_unique<const Rare>(*other.rare_) : nullptr) {}

const HostItem::Rare& HostItem::rare() const {
  static const Rare none;
  return rare_ ? *rare_ : none;
}

HostItem::Fields HostItem::fields() const {
  const Rare& r = rare();
  return Fields{.label = label_,
                .address = address_,
                .port = port_,
                .paths = r.paths,
                .groupId = r.groupId,
                .identityId = r.identityId,
                .username = username_,
                .password = r.password,
                .sshKeyId = r.sshKeyId,
                .tags = r.tags,
                .persistence = persistence_,
                .terminalPaletteId = r.terminalPaletteId,
                .startupSnippetId = r.startupSnippetId,
                .lastConnectedAt = r.lastConnectedAt};
}

std::shared_ptr<const HostItem> HostItem::copyWith(const Changes& changes) const {
  Fields f = fields();
  if (changes.label) f.label = *changes.label;
  if (changes.address) f.address = *changes.address;
  if (changes.port) f.port = *changes.port;
  if (changes.paths) f.paths = *changes.paths;
  if (changes.clearGroup) {
    f.groupId.reset();
  } else if (changes.groupId) {
    f.groupId = changes.groupId;
  }
  if (changes.username) f.username = changes.username;
  if (changes.clearSshKey) {
    f.sshKeyId.reset();
  } else if (changes.sshKeyId) {
    f.sshKeyId = changes.sshKeyId;
  }
  if (changes.persistence) f.persistence = *changes.persistence;
  if (changes.lastConnectedAt) f.lastConnectedAt = changes.lastConnectedAt;
  return std::make_shared<const HostItem>(changes.id.value_or(id()), changes.updatedAt.value_or(updatedAt()),
                                          std::move(f));
}

QList<HostPath> HostItem::accessPaths() const {
  const HostPath primary(QString(), address_, port_);
  const QList<HostPath>& kept = paths();
  if (kept.isEmpty()) return {primary};
  if (kept.first().sameEndpoint(primary)) return kept;
  QList<HostPath> result;
  const auto first =
      std::find_if(kept.begin(), kept.end(), [&](const HostPath& path) { return path.sameEndpoint(primary); });
  result.append(first == kept.end() ? primary : *first);
  for (const auto& path : kept) {
    if (!path.sameEndpoint(primary)) result.append(path);
  }
  return result;
}

std::optional<HostPath> HostItem::pathByKey(const QString& key) const {
  for (const auto& path : accessPaths()) {
    if (path.key() == key) return path;
  }
  return std::nullopt;
}

}  // namespace quorindal
