/*
 * Builds the `ssh` command line of a saved host, copies a host with chosen fields replaced and
 * trims conflict labels. sshCommandFor() picks the user name, turns down a leading dash and passes
 * the joined target through shellWord(). Nothing is kept between calls but one compiled pattern.
 */
#include "ui/shell/ssh_command.h"

#include "vault/vault_item_codec.h"

#include <QRegularExpression>

namespace quorindal {

QString shellWord(const QString& word) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9@%+=:,./_-]+$"));
  if (plain.match(word).hasMatch()) return word;
  QString quoted = word;
  // A single quote cannot be escaped inside single quotes, so the quoting closes, adds \' and
  // opens again: it's becomes 'it'\''s'. An empty word comes out as ''.
  quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

std::optional<QString> sshCommandFor(const HostItem& host, const IdentityItem* identity) {
  std::optional<QString> user;
  if (identity && !identity->username().isEmpty()) {
    user = identity->username();
  } else if (host.username() && !host.username()->isEmpty()) {
    user = host.username();
  }
  if (host.address().startsWith(QLatin1Char('-')) || (user && user->startsWith(QLatin1Char('-')))) {
    return std::nullopt;
  }
  // Quoted as one word, so that a space in the user name cannot split the target.
  const QString target = shellWord(user ? *user + QLatin1Char('@') + host.address() : host.address());
  if (host.port() == 22) return QStringLiteral("ssh ") + target;
  return QStringLiteral("ssh -p %1 ").arg(host.port()) + target;
}

HostItemPtr hostWith(const HostItem& host, Timestamp updatedAt, std::optional<QString> id, std::optional<QString> label,
                     std::optional<std::optional<QString>> groupId) {
  HostItem::Changes changes{.id = std::move(id), .updatedAt = updatedAt, .label = std::move(label)};
  if (groupId) {
    if (*groupId) {
      changes.groupId = **groupId;
    } else {
      changes.clearGroup = true;
    }
  }
  return host.copyWith(changes);
}

QString keptConflictLabel(const QString& label) {
  if (!label.endsWith(VaultItemCodec::kConflictSuffix)) return label;
  QString kept = label.chopped(VaultItemCodec::kConflictSuffix.size());
  while (kept.endsWith(QLatin1Char(' '))) kept.chop(1);
  return kept.isEmpty() ? label : kept;
}

}  // namespace quorindal
