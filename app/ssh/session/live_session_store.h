#pragma once

#include "vault/live_session_item.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace quorindal {

// Where sessions read and write the live-session records the user's other devices see.
// `changed` fires whenever what the store answers may have changed.
class LiveSessionStore : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // The account's id for this device; empty without one.
  virtual QString deviceId() const = 0;
  virtual QString name() const = 0;  // this device's name
  // Empty while the records cannot be read.
  virtual QList<LiveSessionItemPtr> all() const = 0;
  // Records are published only with a readable vault, a signed-in account and a device id.
  virtual bool available() const = 0;
  virtual QCoro::Task<void> upsert(LiveSessionItemPtr item) = 0;
  virtual QCoro::Task<void> remove(QString id) = 0;
  virtual QString newId() const = 0;
  // A kept record needs no account, only a writable vault.
  virtual bool canRecordKept() const = 0;

  // The device id kept records carry: "local" on a device without an account, so it still
  // recognises its own kept sessions.
  QString keptDeviceId() const;

 Q_SIGNALS:
  void changed();
};

}  // namespace quorindal
