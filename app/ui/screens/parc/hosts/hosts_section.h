#pragma once

// The hosts section: every host of the vault grouped by group, filtered by the toolbar's search,
// sorted by the chosen column; a click selects, a double click or Enter connects (opens the
// editor in the narrow class), a right click shows the host's menu; new hosts, groups and the
// groups manager from the toolbar.

#include "core/lifetime.h"
#include "ssh/manager/session_manager.h"
#include "ui/screens/parc/hosts/hosts_list_model.h"
#include "ui/screens/parc/parc_section_view.h"
#include "ui/widgets/vo_dense_list.h"
#include "vault/vault_status.h"

#include <QCoroTask>
#include <QSet>

#include <utility>

class QStackedWidget;

namespace quorindal {

class ParcToolbar;
class VoEmptyState;
class VoText;

class HostsSection : public ParcSectionView {
  Q_OBJECT

 public:
  explicit HostsSection(InspectorHost host, QWidget* parent = nullptr);

  ParcToolbar* toolbar() const { return toolbar_; }
  VoDenseList<HostRow>* list() const { return list_; }
  QWidget* selectionBar() const { return selectionBar_; }
  const QSet<QString>& selection() const { return selection_; }
  const QString& query() const { return query_; }
  // What fills the section under the toolbar: "empty", "no-result" or "list".
  QString shownState() const;

  void setQuery(const QString& query);
  // Opens the host editor through the inspector host; none: a new host.
  void openEditor(HostItemPtr host, bool isNew = false);
  void newHostInGroup(const GroupItemPtr& group);
  QCoro::Task<void> deleteSelection();
  // With one session, shows it; with several, a menu of them at `position`.
  QCoro::Task<void> showOpen(TerminalSessions sessions, QPoint position);
  // The host's terminal sessions open here (not closed), in the manager's order.
  TerminalSessions openSessionsOf(const QString& hostId) const { return sessions_.value(hostId).openHere; }
  int keptCountOf(const QString& hostId) const { return sessions_.value(hostId).kept; }

 protected:
  void widthClassChanged() override;

 private:
  void buildToolbar();
  void makeEmptyState();
  void rebuildCatalogue();
  // Rebuilds only when the vault, its revision or its status differ from the last build: the
  // section follows both the revision and the status, and an unlock changes both at once.
  void rebuildCatalogueIfChanged();
  void refresh();
  // The sessions of each host from the session manager and the vault's kept sessions.
  void refreshSessions();
  void watchLinks(const TerminalSessions& sessions);
  void select(const QSet<QString>& selection);
  void activate(const HostRow& row);
  QCoro::Task<void> contextMenu(HostRow row, QPoint position);
  void refreshSelectionBar();
  std::vector<VoColumn<HostRow>> columns();

  QString query_;
  QSet<QString> selection_;
  QSet<QString> collapsed_;
  QString sortColumn_ = QStringLiteral("name");
  bool ascending_ = true;
  HostsCatalogue catalogue_;
  std::pair<const void*, qint64> catalogueSource_{nullptr, -1};
  QHash<QString, HostSessions> sessions_;
  QObject* linkWatch_ = nullptr;

  QWidget* toolbarBox_;
  ParcToolbar* toolbar_ = nullptr;
  QStackedWidget* stack_;
  VoEmptyState* empty_ = nullptr;
  QWidget* noResultBox_;
  VoDenseList<HostRow>* list_;
  QWidget* selectionBar_;
  VoText* selectionLabel_;
  VoText* selectionAddress_;
  Lifetime life_;  // the last member, so that it ends before the others go
};

}  // namespace quorindal
