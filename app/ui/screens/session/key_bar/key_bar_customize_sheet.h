#pragma once

// The sheet in which the user chooses the phone key bar's keys and their order. Every change is
// written at once through this device's settings; there is no save step.

#include "ui/screens/session/key_bar/key_bar_keys.h"
#include "ui/widgets/vo_interactive.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;
class QVBoxLayout;

namespace quorindal {

class VoLinkButton;
class VoText;

// Opens the sheet from the right on a window at least 600 wide, else from the bottom; completes
// when it closes.
QCoro::Task<void> showKeyBarCustomizeSheet(QWidget* context);

// A catalogue key to add ("keybar-add-" followed by the id); marked while it is on the bar.
class KeyBarCatalogChip : public VoInteractive {
  Q_OBJECT

 public:
  KeyBarCatalogChip(KeyBarKey key, bool onBar, std::function<void()> onAdd, QWidget* parent = nullptr);
  bool isOnBar() const { return onBar_; }
  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override;

 private:
  KeyBarKey key_;
  bool onBar_;
};

class KeyBarCustomizeSheet : public QWidget {
  Q_OBJECT

 public:
  // `scrolls`: the list scrolls inside the sheet (a right sheet); a bottom sheet takes the
  // list's height and scrolls as a whole.
  KeyBarCustomizeSheet(bool scrolls, std::function<void()> onClose, QWidget* parent = nullptr);

  // The working list: the ids on the bar, in order.
  QStringList ids() const { return ids_; }
  // Moves the row at `from` to `to` (its place after the move), as a drop of its handle does.
  void moveRow(int from, int to);
  // The favourite rows, in bar order.
  QList<QWidget*> rows() const;

 private:
  friend class KeyBarDragHandle;
  void rebuild(const std::optional<QStringList>& stored);
  void setIds(const QStringList& ids);
  void dragStarted(QWidget* row, QPoint globalPos);
  void dragMoved(QPoint globalPos);
  void dragEnded();
  // Where each row sits in the list's current order.
  QList<int> slotTops() const;
  // Rows slide to their places over 200 ms (at once when motion is reduced).
  void glideTo(const QList<QPair<QWidget*, int>>& targets);
  void setLift(QWidget* row, double to);

  QStringList ids_;
  bool isDefault_ = true;
  QWidget* favorites_;
  QVBoxLayout* favoritesLayout_;
  VoText* empty_;
  VoLinkButton* restore_;
  QList<KeyBarCatalogChip*> chips_;
  QPointer<QWidget> dragged_;
  int dragFrom_ = -1;
  int grabOffset_ = 0;
  struct Glide {
    QPointer<QWidget> row;
    int from;
    int to;
  };
  QList<Glide> glides_;
  QVariantAnimation* glide_;
  // The lifted row's fill fades in as it is picked up and out as it settles.
  QPointer<QWidget> lifted_;
  QVariantAnimation* lift_;
};

}  // namespace quorindal
