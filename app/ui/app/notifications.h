#pragma once

// The application's own list of notices, newest first: kept 30 days and at most 100, merged by
// id, and saved in the local preference "notifications" so it survives a restart.

#include "core/clock.h"
#include "core/lifetime.h"
#include "core/notifier.h"
#include "ui/app/vo_notice.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

namespace quorindal {

class LocalPrefs;

using NoticeList = QList<VoNotice>;

class Notifications : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxNotices = 100;
  static constexpr qint64 kKeepSeconds = 30LL * 24 * 3600;
  static QString preferenceName() { return QStringLiteral("notifications"); }

  // Starts reading the stored list; until it is read the list holds only what was added since.
  Notifications(LocalPrefs& prefs, Clock& clock, QObject* parent = nullptr);

  const Notifier<NoticeList>& notices() const { return notices_; }
  const NoticeList& list() const { return notices_.value(); }
  // The number of unread notices, following every change of the list.
  const Notifier<int>& unread() const { return unread_; }
  int unreadCount() const { return unread_.value(); }
  // True once the stored list has been read or found missing; nothing is saved before.
  bool loaded() const { return loaded_; }

  // Every operation finishes once the list has been saved.

  // Adds the notice, or merges it into the one with its id: that one comes back to the top
  // unread, counted once more, with the new time, args and (when given) detail.
  QCoro::Task<void> add(VoNotice notice);
  // Adds the notice only when none has its id; otherwise nothing changes, nothing is saved.
  QCoro::Task<void> ensure(VoNotice notice);
  QCoro::Task<void> markRead(QString id);
  QCoro::Task<void> markAllRead();
  QCoro::Task<void> remove(QString id);
  QCoro::Task<void> clear();

 Q_SIGNALS:
  void loadedChanged();

 private:
  QCoro::Task<void> load();
  void publish(NoticeList list);
  NoticeList trimmed(NoticeList list) const;
  QCoro::Task<void> persist();
  Timestamp now() const;

  LocalPrefs& prefs_;
  Clock& clock_;
  Notifier<NoticeList> notices_;
  Notifier<int> unread_{0};
  bool loaded_ = false;
  Lifetime life_;
};

}  // namespace quorindal
