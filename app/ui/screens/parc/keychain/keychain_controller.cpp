/*
 * Reads the vault's records afresh on every call and narrows them by the search text, while
 * sub-view, search and selection sit together in one observable state. Changes to that state go
 * through state_.update, so a listener of state() has one place to watch. The two writes hand
 * their work to the vault and wait for it, and an exception from it passes on to whoever awaits
 * them.
 */
#include "ui/screens/parc/keychain/keychain_controller.h"

#include "ui/screens/parc/keychain/keychain_model.h"
#include "vault/vault_repository.h"

namespace quorindal {

KeychainController::KeychainController(VaultRepository& vault, QObject* parent) : QObject(parent), vault_(vault) {}

QList<SshKeyItemPtr> KeychainController::keys() const { return vault_.allOf<SshKeyItem>(); }
QList<IdentityItemPtr> KeychainController::identities() const { return vault_.allOf<IdentityItem>(); }
QList<HostItemPtr> KeychainController::hosts() const { return vault_.allOf<HostItem>(); }

QList<SshKeyItemPtr> KeychainController::shownKeys() const {
  QList<SshKeyItemPtr> shown;
  for (const SshKeyItemPtr& key : keys()) {
    if (searchKeeps(current().search, keySearchText(*key))) shown.append(key);
  }
  return shown;
}

QList<IdentityItemPtr> KeychainController::shownIdentities() const {
  QList<IdentityItemPtr> shown;
  for (const IdentityItemPtr& identity : identities()) {
    if (searchKeeps(current().search, identitySearchText(*identity))) shown.append(identity);
  }
  return shown;
}

void KeychainController::setSearch(const QString& search) {
  state_.update([&](KeychainState& state) { state.search = search; });
}

void KeychainController::showSub(KeychainSub sub) {
  state_.update([&](KeychainState& state) {
    state.sub = sub;
    // The ids belong to the list being left, so they go in the same update as the switch.
    state.selected.clear();
  });
}

// The selection is stored even when no record comes back: no id, two ids, or one id that the
// search hides all answer null.
VaultItemPtr KeychainController::select(const QSet<QString>& ids) {
  state_.update([&](KeychainState& state) { state.selected = ids; });
  if (ids.size() != 1) return nullptr;
  const QString id = *ids.begin();
  if (current().sub == KeychainSub::keys) {
    for (const SshKeyItemPtr& key : shownKeys()) {
      if (key->id() == id) return key;
    }
  } else {
    for (const IdentityItemPtr& identity : shownIdentities()) {
      if (identity->id() == id) return identity;
    }
  }
  return nullptr;
}

void KeychainController::selectOnly(const QString& id) {
  state_.update([&](KeychainState& state) { state.selected = {id}; });
}

QCoro::Task<void> KeychainController::remove(QString id) {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<void> removing = vault_.remove(id);
  co_await std::move(removing);
  // The controller may be destroyed during the wait, so the guard taken beforehand is asked before
  // state_ is touched.
  if (guard.gone()) co_return;
  state_.update([&](KeychainState& state) { state.selected.remove(id); });
}

QCoro::Task<void> KeychainController::saveIdentity(IdentityItemPtr identity) {
  QCoro::Task<void> saving = vault_.upsert(std::move(identity));
  co_await std::move(saving);
}

}  // namespace quorindal
