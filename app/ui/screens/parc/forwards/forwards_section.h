#pragma once

// The port-forwards section: the vault's forwards grouped by host, searchable, and the forward
// editor in the inspector. The session engine opens a host's forwards when its session
// connects; this section only edits the records.

#include "core/lifetime.h"
#include "ui/screens/parc/parc_section_view.h"
#include "vault/port_forward_item.h"

namespace quorindal {

class AppLocalizations;
class ParcListFrame;
class ParcToolbar;
class VoButton;
class VoEmptyState;
template <typename T>
class VoDenseList;

class ForwardsSection : public ParcSectionView {
  Q_OBJECT

 public:
  explicit ForwardsSection(InspectorHost host, QWidget* parent = nullptr);

  ParcToolbar* toolbar() const;
  VoDenseList<PortForwardItemPtr>* list() const { return list_; }
  VoEmptyState* emptyState() const;

  // Shows the forward in the editor; none: a new forward.
  void open(PortForwardItemPtr forward);

 private:
  void retranslate(const AppLocalizations& t);
  void refresh();

  QList<PortForwardItemPtr> all_;
  VoButton* add_;
  VoDenseList<PortForwardItemPtr>* list_;
  ParcListFrame* frame_;
  Lifetime life_;  // the last member, so that it ends before the others go
};

}  // namespace quorindal
