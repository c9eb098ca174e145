#pragma once

// The column at the left of the wide and medium layouts: the wordmark, the screens' entries (from
// the workspace screens table), the open sessions grouped like their hosts, and the sessions that
// can be opened again.
// Expanded it is 232 wide with texts; collapsed, 56 wide with icons, initials and tooltips.

#include "core/lifetime.h"
#include "ui/shell/rail_model.h"
#include "ui/shell/workspace_screens.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

namespace quorindal {

class RailFixedEntry;
class VoIconButton;
class VoText;

class SessionRail : public QWidget {
  Q_OBJECT

 public:
  SessionRail(bool collapsed, bool collapsible, QWidget* parent = nullptr);

  void setMode(bool collapsed, bool collapsible);
  bool collapsed() const { return collapsed_; }
  bool collapsible() const { return collapsible_; }
  // The width the rail is heading to (its current width while an animation runs).
  int targetWidth() const;

  const RailModel& model() const { return model_; }
  // The fixed entry named `key` ("rail-parc", "rail-vault" …), or null.
  RailFixedEntry* fixedEntry(const QString& key) const;
  RailFixedEntry* vaultEntry() const { return fixedEntry(QStringLiteral("rail-vault")); }
  RailFixedEntry* settingsEntry() const { return fixedEntry(QStringLiteral("rail-settings")); }
  // The list's widgets, top to bottom: group headers, entries, labels, rows and tiles.
  QList<QWidget*> listItems() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildFrame();
  void animateWidth();
  void refresh();
  void refreshList();
  void refreshSelection();
  QWidget* makeEditorEntry(const EditorSessionPtr& editor);
  void refreshFixedEntries();
  // The screens' entries of the rail at `place`, made for the current form.
  QList<RailFixedEntry*> addFixedEntries(RailPlace place);
  QWidget* item(const QString& key, const std::function<QWidget*()>& make);
  QCoro::Task<void> openMenu();
  QCoro::Task<void> terminateKept(KeptSession kept);

  bool collapsed_;
  bool collapsible_;
  QWidget* content_ = nullptr;
  QVBoxLayout* list_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  VoText* empty_ = nullptr;
  VoIconButton* openButton_ = nullptr;
  QList<std::pair<WorkspaceRailEntry, RailFixedEntry*>> fixed_;
  QVariantAnimation* widthAnimation_ = nullptr;
  QHash<QString, QPointer<QWidget>> items_;
  QList<QPointer<QWidget>> order_;
  RailModel model_;
  Lifetime life_;
};

}  // namespace quorindal
