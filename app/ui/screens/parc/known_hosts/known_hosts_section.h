#pragma once

// The known-hosts section: the pinned host keys, sortable and searchable, one
// shown in the inspector, and forgetting one or several of them.

#include "core/lifetime.h"
#include "ui/screens/parc/known_hosts/known_hosts_controller.h"
#include "ui/screens/parc/parc_section_view.h"

#include <QCoroTask>

class QStackedWidget;

namespace quorindal {

class ParcToolbar;
class VoEmptyState;
template <typename T>
class VoDenseList;

class KnownHostsSection : public ParcSectionView {
  Q_OBJECT

 public:
  explicit KnownHostsSection(InspectorHost host, QWidget* parent = nullptr);

  KnownHostsController* controller() const { return controller_; }
  ParcToolbar* toolbar() const { return toolbar_; }
  VoDenseList<KnownHostRow>* list() const { return list_; }
  QWidget* shownView() const;

  void open(const KnownHostItemPtr& pin);
  // Asks once, then forgets every pin of `ids`; true when they are gone.
  QCoro::Task<bool> forget(QStringList ids);

 private:
  void build();
  void refresh();
  void selectionChanged(const QSet<QString>& ids);

  KnownHostsController* controller_ = nullptr;
  ParcToolbar* toolbar_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  VoDenseList<KnownHostRow>* list_ = nullptr;
  VoEmptyState* empty_ = nullptr;
  Lifetime life_;
};

}  // namespace quorindal
