#pragma once

// The keychain's state and rules: which sub-view shows, the search, the selection, and the
// vault writes its inspector and editor hand back.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "vault/host_item.h"
#include "vault/identity_item.h"
#include "vault/ssh_key_item.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>

namespace quorindal {

class VaultRepository;

enum class KeychainSub { keys, identities };

struct KeychainState {
  KeychainSub sub = KeychainSub::keys;
  QString search;
  QSet<QString> selected;
  bool operator==(const KeychainState&) const = default;
};

class KeychainController : public QObject {
  Q_OBJECT

 public:
  explicit KeychainController(VaultRepository& vault, QObject* parent = nullptr);

  const Notifier<KeychainState>& state() const { return state_; }
  const KeychainState& current() const { return state_.value(); }

  // Every record of the vault, in its order.
  QList<SshKeyItemPtr> keys() const;
  QList<IdentityItemPtr> identities() const;
  QList<HostItemPtr> hosts() const;
  // The rows the search keeps, in the vault's order.
  QList<SshKeyItemPtr> shownKeys() const;
  QList<IdentityItemPtr> shownIdentities() const;

  void setSearch(const QString& search);
  // Shows the other list with nothing selected; the inspector beside it is emptied by the caller.
  void showSub(KeychainSub sub);
  // Stores the list's selection; answers the record to open when it is exactly one shown row.
  VaultItemPtr select(const QSet<QString>& ids);
  // A key just generated or imported becomes the whole selection.
  void selectOnly(const QString& id);

  // The inspector's and the editor's writes. Failures (a locked vault) reach the caller and
  // leave record and selection as they were.
  QCoro::Task<void> remove(QString id);
  QCoro::Task<void> saveIdentity(IdentityItemPtr identity);

 private:
  VaultRepository& vault_;
  Notifier<KeychainState> state_;
  Lifetime life_;
};

}  // namespace quorindal
