#pragma once

// The column at the left of the wide and medium layouts: the wordmark, the open sessions grouped
// like their hosts, the sessions that can be opened again, and the vault and settings entries.
// Expanded it is 232 wide with texts; collapsed, 56 wide with icons, initials and tooltips.

#include "core/lifetime.h"
#include "ui/shell/rail_model.h"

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
  RailFixedEntry* vaultEntry() const { return vault_; }
  RailFixedEntry* settingsEntry() const { return settings_; }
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
  void refreshFooter();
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
  RailFixedEntry* vault_ = nullptr;
  RailFixedEntry* settings_ = nullptr;
  QVariantAnimation* widthAnimation_ = nullptr;
  QHash<QString, QPointer<QWidget>> items_;
  QList<QPointer<QWidget>> order_;
  RailModel model_;
  Lifetime life_;
};

}  // namespace quorindal
