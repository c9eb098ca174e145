#pragma once

// In-app notices in one place: the bell in the top bar with its unread badge, and the panel that
// lists the notices by day, expands one to show its detail and action, and marks them read.

#include "ui/app/vo_notice.h"
#include "ui/widgets/vo_icon_button.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVariantAnimation;
class QVBoxLayout;

namespace quorindal {

class NoticeRow;
class VoButton;
class VoText;

class NotificationBell : public VoIconButton {
  Q_OBJECT

 public:
  explicit NotificationBell(QWidget* parent = nullptr);

  int unread() const { return unread_; }
  QString badgeText() const;
  // The badge's scale: 0 with nothing unread, 1 otherwise (in between while it animates).
  double badgeScale() const { return badgeScale_; }
  QWidget* badge() const { return badge_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setUnread(int unread);
  void placeBadge();

  int unread_ = 0;
  double badgeScale_ = 0;
  QWidget* badge_;
  QVariantAnimation* scale_;
};

class NotificationsPanel : public QWidget {
  Q_OBJECT

 public:
  // `close` closes the surface the panel is shown in.
  explicit NotificationsPanel(std::function<void()> close, QWidget* parent = nullptr);

  std::optional<QString> expandedId() const { return expanded_; }
  NoticeRow* rowOf(const QString& noticeId) const { return rows_.value(noticeId); }
  // Day headers and notice rows, top to bottom, as shown.
  QStringList lines() const;
  VoButton* markAllButton() const { return markAll_; }
  VoButton* clearButton() const { return clear_; }

 private:
  void show(const QList<VoNotice>& notices);
  void toggle(const VoNotice& notice);
  QCoro::Task<void> runAction(VoNotice notice);

  std::function<void()> close_;
  VoText* unreadText_;
  QWidget* empty_;
  QWidget* listBox_;
  QVBoxLayout* list_;
  QHash<QString, QPointer<NoticeRow>> rows_;
  QList<QPointer<QWidget>> headers_;
  std::optional<QString> expanded_;
  VoButton* markAll_;
  VoButton* clear_;
};

// One notice: its kind, title, count, body and time; expanded, its detail and buttons.
class NoticeRow : public VoInteractive {
  Q_OBJECT

 public:
  NoticeRow(std::function<void()> onTap, std::function<void()> onAction, QWidget* parent = nullptr);
  void show(const VoNotice& notice, bool expanded);
  const VoNotice& notice() const { return notice_; }
  bool expanded() const { return expanded_; }
  QString title() const;
  QString body() const;

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuildExpanded();

  VoNotice notice_;
  bool expanded_ = false;
  std::function<void()> onAction_;
  QWidget* header_;
  QWidget* extra_;
  QVBoxLayout* extraLayout_;
};

// Opens the panel under `context` (a bottom sheet on touch screens); completes when it closes.
QCoro::Task<void> showNotificationsPanel(QWidget* context);
// Where the desktop panel goes in a window of `window` size for an anchor (the bell's rectangle
// in window coordinates), or the fallback corner without one.
QRect notificationsPanelRect(QSize window, const std::optional<QRect>& anchor, int contentHeight);

}  // namespace quorindal
