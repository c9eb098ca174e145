#pragma once

#include "ssh/session/live_session_store.h"

#include <QCoroTimer>
#include <QTimer>

#include <chrono>

namespace quorindal::test {

// Another store's records, whose deletions wait a moment first, as a slow disk's would. A
// deletion holds what it needs before its wait, so this store may go meanwhile.
class SlowDeletingLiveSessionStore : public LiveSessionStore {
 public:
  explicit SlowDeletingLiveSessionStore(LiveSessionStore& inner) : inner_(inner) {
    connect(&inner_, &LiveSessionStore::changed, this, &LiveSessionStore::changed);
  }
  QString deviceId() const override { return inner_.deviceId(); }
  QString name() const override { return inner_.name(); }
  QList<LiveSessionItemPtr> all() const override { return inner_.all(); }
  bool available() const override { return inner_.available(); }
  QCoro::Task<void> upsert(LiveSessionItemPtr item) override { return inner_.upsert(std::move(item)); }
  QCoro::Task<void> remove(QString id) override {
    LiveSessionStore& inner = inner_;
    QTimer moment;
    moment.setSingleShot(true);
    moment.start(std::chrono::milliseconds(10));
    co_await qCoro(moment).waitForTimeout();
    QCoro::Task<void> removing = inner.remove(std::move(id));
    co_await std::move(removing);
  }
  QString newId() const override { return inner_.newId(); }
  bool canRecordKept() const override { return inner_.canRecordKept(); }

 private:
  LiveSessionStore& inner_;
};

}  // namespace quorindal::test
