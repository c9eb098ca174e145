#pragma once

// The hosts-and-keys screen ("parc"): six sections under a tab bar, the section of the
// navigation's ParcTarget shown, and the one InspectorHost through which the sections open
// their editors (a 360-pixel side panel in the wide class). While the vault is not unlocked it
// shows the unlock form instead, so nothing of the inventory can be seen or changed.

#include "core/lifetime.h"
#include "core/parc_section.h"
#include "ui/screens/parc/parc_section_view.h"
#include "vault/vault_status.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QScrollArea;
class QStackedWidget;
class QVariantAnimation;

namespace quorindal {

class VaultUnlockView;
class VoTabs;
class VoViewSwitcher;

class ParcScreen : public QWidget {
  Q_OBJECT

 public:
  explicit ParcScreen(WidthClass widthClass, QWidget* parent = nullptr);

  void setWidthClass(WidthClass widthClass);
  WidthClass widthClass() const { return host_.widthClass(); }
  const InspectorHost& inspectorHost() const { return host_; }

  std::optional<ParcSection> section() const { return section_; }
  ParcSectionView* sectionView() const { return sectionView_; }
  // The view in the side panel, or null.
  QWidget* inlineView() const { return inlineView_; }
  // The side panel's width now (0 when empty, 360 with a view, between while it animates).
  int sidePanelWidth() const;
  bool showsUnlock() const;
  VoTabs* tabs() const { return tabs_; }

 private:
  void makeHost();
  void buildTabs();
  void setInlineView(QWidget* view);
  void showSection(ParcSection section);
  void showStatus(VaultStatus status);
  void animatePanel(int to);

  InspectorHost host_;
  std::optional<ParcSection> section_;
  QStackedWidget* stack_;
  QWidget* content_;
  QWidget* bar_;
  QScrollArea* tabScroll_;
  VoTabs* tabs_ = nullptr;
  VoViewSwitcher* sections_;
  QPointer<ParcSectionView> sectionView_;
  QWidget* panel_;
  VoViewSwitcher* panelSwitcher_;
  QPointer<QWidget> inlineView_;
  QVariantAnimation* panelAnimation_ = nullptr;
  VaultUnlockView* unlock_ = nullptr;
  Lifetime life_;  // the last member, so that it ends before the others go
};

}  // namespace quorindal
