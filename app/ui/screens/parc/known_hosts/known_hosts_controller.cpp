/*
 * Keeps the search, sort and selection of the known-hosts list in one notifier and derives the
 * rows from the vault on every call, so no copy of the pins can go stale. Setters only change the
 * state; whoever listens to it asks for rows() again. Deletion goes through the vault one id at a
 * time.
 */
#include "ui/screens/parc/known_hosts/known_hosts_controller.h"

#include "ui/screens/parc/keychain/keychain_model.h"
#include "vault/vault_repository.h"

namespace quorindal {

QString pinEndpoint(const KnownHostItem& pin) {
  if (pin.port() == 22) return pin.address();
  return pin.address() + QLatin1Char(':') + QString::number(pin.port());
}

QString pinHostLabel(const KnownHostItem& pin, const QList<HostItemPtr>& hosts) {
  QStringList labels;
  // Addresses are compared as exact strings. Two hosts labelled web and db at the pin's address
  // and port give "web, db"; no match gives an empty string.
  for (const HostItemPtr& host : hosts) {
    if (host->address() == pin.address() && host->port() == pin.port()) labels.append(host->label());
  }
  return labels.join(QStringLiteral(", "));
}

std::optional<VoSortKey> knownHostSortKey(const QString& column, const KnownHostRow& row) {
  if (column == QLatin1String("address")) return row.pin->address();
  if (column == QLatin1String("host")) return row.hostLabel;
  if (column == QLatin1String("type")) return row.pin->keyType();
  // Sorts by the instant in microseconds, not by the date text on screen.
  if (column == QLatin1String("seen")) return row.pin->firstSeenAt().micros();
  return std::nullopt;
}

KnownHostsController::KnownHostsController(VaultRepository& vault, QObject* parent) : QObject(parent), vault_(vault) {}

// Counts the pins regardless of the search.
int KnownHostsController::total() const { return int(vault_.all(KnownHostItem::kType).size()); }

QList<KnownHostRow> KnownHostsController::rows() const {
  const QList<HostItemPtr> hosts = vault_.allOf<HostItem>();
  QList<KnownHostRow> rows;
  for (const KnownHostItemPtr& pin : vault_.allOf<KnownHostItem>()) {
    // The search sees the address, key type and fingerprint, but not the port or the host labels.
    const QString text =
        pin->address() + QLatin1Char(' ') + pin->keyType() + QLatin1Char(' ') + pin->fingerprintSha256();
    if (!searchKeeps(current().search, text)) continue;
    rows.append({pin, pinEndpoint(*pin), pinHostLabel(*pin, hosts)});
  }
  return rows;
}

void KnownHostsController::setSearch(const QString& search) {
  state_.update([&](KnownHostsState& state) { state.search = search; });
}

void KnownHostsController::setSort(const QString& column, bool ascending) {
  state_.update([&](KnownHostsState& state) {
    state.sortColumn = column;
    state.ascending = ascending;
  });
}

KnownHostItemPtr KnownHostsController::select(const QSet<QString>& ids) {
  // The selection is stored even when no single pin can be opened.
  state_.update([&](KnownHostsState& state) { state.selected = ids; });
  if (ids.size() != 1) return nullptr;
  return vault_.byId<KnownHostItem>(*ids.begin());
}

void KnownHostsController::clearSelection() {
  state_.update([](KnownHostsState& state) { state.selected.clear(); });
}

QCoro::Task<void> KnownHostsController::forget(QStringList ids) {
  const LifetimeGuard guard = life_.guard();
  VaultRepository& vault = vault_;  // the vault outlives the section; this controller may not
  for (const QString& id : ids) {
    QCoro::Task<void> removing = vault.remove(id);
    co_await std::move(removing);
  }
  // The pins are deleted by now, but the state to clear may have gone with the controller during
  // an await.
  if (guard.gone()) co_return;
  clearSelection();
}

}  // namespace quorindal
