#pragma once

// The known-hosts section's state and rules: the pins with the saved hosts at their endpoint,
// the search, the selection, the sort, and forgetting pins.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "ui/widgets/vo_list_entries.h"
#include "vault/host_item.h"
#include "vault/known_host_item.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>

#include <optional>

namespace quorindal {

class VaultRepository;

// The address, and ":" with the port unless it is 22.
QString pinEndpoint(const KnownHostItem& pin);
// The labels of the saved hosts whose main address and port are the pin's, joined with ", ".
QString pinHostLabel(const KnownHostItem& pin, const QList<HostItemPtr>& hosts);

struct KnownHostRow {
  KnownHostItemPtr pin;
  QString endpoint;
  QString hostLabel;
};
// What a column sorts by; none for a column that cannot be sorted.
std::optional<VoSortKey> knownHostSortKey(const QString& column, const KnownHostRow& row);

struct KnownHostsState {
  QString search;
  QSet<QString> selected;
  QString sortColumn = QStringLiteral("address");
  bool ascending = true;
  bool operator==(const KnownHostsState&) const = default;
};

class KnownHostsController : public QObject {
  Q_OBJECT

 public:
  explicit KnownHostsController(VaultRepository& vault, QObject* parent = nullptr);

  const Notifier<KnownHostsState>& state() const { return state_; }
  const KnownHostsState& current() const { return state_.value(); }

  int total() const;
  // The pins the search keeps, in the vault's order (the list sorts them).
  QList<KnownHostRow> rows() const;

  void setSearch(const QString& search);
  void setSort(const QString& column, bool ascending);
  // Stores the selection; answers the pin to open when it is exactly one.
  KnownHostItemPtr select(const QSet<QString>& ids);
  void clearSelection();
  // Deletes the pins one after the other, then empties the selection. A failed deletion stops
  // there and reaches the caller: the pins before it are gone, the selection stays.
  QCoro::Task<void> forget(QStringList ids);

 private:
  VaultRepository& vault_;
  Notifier<KnownHostsState> state_;
  Lifetime life_;
};

}  // namespace quorindal
