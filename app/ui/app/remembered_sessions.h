#pragma once

// The terminal sessions open when the application quits, offered again at the next start. The
// list mirrors the open sessions into small records saved in the local preference
// "rememberedSessions": closing a session drops its record, but closing every session at once
// (sign-out) keeps them, and quitting closes nothing, so the last saved list is the one at quit.

#include "core/clock.h"
#include "core/lifetime.h"
#include "core/notifier.h"
#include "ui/app/remembered_session.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

namespace quorindal {

class LocalPrefs;
class TerminalSession;
class VaultRepository;

using RememberedSessionList = QList<RememberedSession>;
using OpenSessionList = QList<std::shared_ptr<TerminalSession>>;

class RememberedSessions : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxRecords = 30;
  static QString preferenceName() { return QStringLiteral("rememberedSessions"); }

  // `openSessions` lists the session manager's sessions; `closingAll` tells whether it is closing
  // all of them at once. The first sync and the load run on the next turn of the event loop;
  // the owner calls sync() on every change of the session list.
  RememberedSessions(LocalPrefs& prefs, Clock& clock, std::function<OpenSessionList()> openSessions,
                     std::function<bool()> closingAll, QObject* parent = nullptr);

  const Notifier<RememberedSessionList>& records() const { return records_; }
  const RememberedSessionList& list() const { return records_.value(); }
  // True once the stored list has been read; nothing is saved before.
  bool loaded() const { return loaded_; }

  // Reconciles the records with the open sessions.
  void sync();
  // Reads the stored list once and puts it before the records of the sessions open now.
  QCoro::Task<void> load();
  QCoro::Task<void> forget(QString id);
  // The record now stands for the session that reopened it; saved without waiting.
  void reopened(const QString& id, const QString& sessionId);

  // The records that may be offered again: not attached to an open session; local ones only
  // where local terminals exist; the others only while the vault is unlocked and still has
  // their host.
  RememberedSessionList previousSessions(bool localTerminalSupported, const VaultRepository& vault) const;

  // Whether a record of an open session runs on this computer (its persistent id to attach to
  // again is the session's own `persistentSessionId`).
  static bool isLocal(const TerminalSession& session);

 private:
  void watch(const std::shared_ptr<TerminalSession>& session);
  void unwatch(const QString& sessionId);
  void onCustomName(const QString& sessionId);
  void onLink(const QString& sessionId);
  void publish(RememberedSessionList list);
  QCoro::Task<void> save();
  QString newId();

  LocalPrefs& prefs_;
  Clock& clock_;
  std::function<OpenSessionList()> openSessions_;
  std::function<bool()> closingAll_;
  Notifier<RememberedSessionList> records_;
  bool loaded_ = false;
  bool loading_ = false;
  int counter_ = 0;
  QHash<QString, std::weak_ptr<TerminalSession>> watched_;
  QHash<QString, QList<QMetaObject::Connection>> connections_;
  Lifetime life_;
};

}  // namespace quorindal
