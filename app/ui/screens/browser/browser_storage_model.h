#pragma once

// The Storage tool without a window: the store shown (cookies, localStorage, sessionStorage,
// IndexedDB), its entries as last loaded, and the changes, each followed by a new load.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "web/web_page_engine.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace quorindal {

class WebPage;

enum class StoreKind { cookies, local, session, indexed };

using StorageEntries = QList<std::pair<QString, QString>>;

struct StorageState {
  StoreKind store = StoreKind::cookies;
  StorageEntries entries;
  QList<WebCookie> cookies;
  QMap<QString, qint64> databases;
  bool loaded = false;
};

// "2027-03-05 09:07": a cookie's expiry in local time.
QString cookieDate(const QDateTime& at);
// One row per name, in the order received: a later cookie of a name replaces the value in place.
StorageEntries cookieEntries(const QList<WebCookie>& cookies);

class StorageModel {
 public:
  explicit StorageModel(std::shared_ptr<WebPage> page) : page_(std::move(page)) {}
  ~StorageModel() { life_.end(); }

  const StorageState& state() const { return state_; }
  // Bumped whenever the state changes.
  Notifier<int> revision{0};

  QCoro::Task<void> choose(StoreKind store);
  QCoro::Task<void> load();
  QCoro::Task<void> set(QString name, QString value);
  QCoro::Task<void> remove(QString name);
  QCoro::Task<void> clear();
  // The first cookie of that name in the last load.
  std::optional<WebCookie> cookieNamed(const QString& name) const;

 private:
  std::shared_ptr<WebPage> page_;
  StorageState state_;
  Lifetime life_;
};

}  // namespace quorindal
