/*
 * Reads one of a page's stores into name and value rows and carries out changes on it. A change
 * goes to the page first and is then followed by load(), so the rows show what the page reports
 * back rather than what was asked for. Cookies go through the page's engine, databases through its
 * inspector, and the two web storages through the page itself. load() gathers into locals while it
 * waits, then swaps them into the shared state and bumps the revision.
 */
#include "ui/screens/browser/browser_storage_model.h"

#include "web/inspector/web_inspector.h"
#include "web/web_page.h"

namespace quorindal {
namespace {

WebStorageKind kindOf(StoreKind store) {
  return store == StoreKind::session ? WebStorageKind::session : WebStorageKind::local;
}

}  // namespace

QString cookieDate(const QDateTime& at) {
  const QDateTime local = at.toLocalTime();
  return QString::number(local.date().year()) + local.toString(QStringLiteral("-MM-dd HH:mm"));
}

// Cookies that differ only in path or domain share a row here. For a=1, b=2, a=3 the result is
// a=3, b=2: the later value lands in the place of the first. A value already placed is found by a
// linear search.
StorageEntries cookieEntries(const QList<WebCookie>& cookies) {
  StorageEntries out;
  for (const WebCookie& c : cookies) {
    auto same = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == c.name; });
    if (same != out.end()) {
      same->second = c.value;
    } else {
      out.append({c.name, c.value});
    }
  }
  return out;
}

std::optional<WebCookie> StorageModel::cookieNamed(const QString& name) const {
  for (const WebCookie& c : state_.cookies) {
    if (c.name == name) return c;
  }
  return std::nullopt;
}

QCoro::Task<void> StorageModel::choose(StoreKind store) {
  state_.store = store;
  state_.entries.clear();
  revision.set(revision.value() + 1);
  QCoro::Task<void> loading = load();
  co_await std::move(loading);
}

QCoro::Task<void> StorageModel::load() {
  // Only the newest load of the store chosen now fills the rows.
  const LifetimeGuard guard = life_.renew();
  const StoreKind store = state_.store;
  StorageEntries entries;
  // The two lists start from what is held now, so loading localStorage, for instance, leaves the
  // cookies and databases of earlier loads in the state. Without an engine the rows come out
  // empty.
  QList<WebCookie> cookies = state_.cookies;
  QMap<QString, qint64> databases = state_.databases;
  if (WebPageEngine* engine = page_->engine()) {
    if (store == StoreKind::cookies) {
      QCoro::Task<QList<WebCookie>> asking = engine->cookies(page_->url.value());
      cookies = co_await std::move(asking);
      if (guard.stale()) co_return;
      entries = cookieEntries(cookies);
    } else if (store == StoreKind::indexed) {
      QCoro::Task<QMap<QString, qint64>> asking = page_->inspector().indexedDatabases();
      databases = co_await std::move(asking);
      if (guard.stale()) co_return;
      for (auto it = databases.begin(); it != databases.end(); ++it)
        entries.append({it.key(), QString::number(it.value())});
    } else {
      QCoro::Task<QMap<QString, QString>> asking = page_->storage(kindOf(store));
      const QMap<QString, QString> values = co_await std::move(asking);
      if (guard.stale()) co_return;
      for (auto it = values.begin(); it != values.end(); ++it) entries.append({it.key(), it.value()});
    }
  } else if (store == StoreKind::cookies) {
    cookies.clear();
  }
  // Nothing in the state is touched before this point, so a load that went stale during its wait
  // leaves no half-filled rows behind.
  state_.entries = std::move(entries);
  state_.cookies = std::move(cookies);
  state_.databases = std::move(databases);
  state_.loaded = true;
  revision.set(revision.value() + 1);
}

QCoro::Task<void> StorageModel::set(QString name, QString value) {
  const LifetimeGuard guard = life_.guard();
  if (state_.store == StoreKind::cookies) {
    if (WebPageEngine* engine = page_->engine()) engine->setCookie(page_->url.value(), name, value);
  } else if (state_.store != StoreKind::indexed) {
    QCoro::Task<void> writing = page_->setStorage(kindOf(state_.store), name, value);
    co_await std::move(writing);
    // The model may have been destroyed during the wait, and load() would then touch its members.
    // If only the store was switched meanwhile, load() reads the store chosen now.
    if (guard.gone()) co_return;
  }
  QCoro::Task<void> loading = load();
  co_await std::move(loading);
}

QCoro::Task<void> StorageModel::remove(QString name) {
  const LifetimeGuard guard = life_.guard();
  if (state_.store == StoreKind::cookies) {
    if (WebPageEngine* engine = page_->engine()) engine->deleteCookie(page_->url.value(), name);
  } else if (state_.store == StoreKind::indexed) {
    QCoro::Task<std::optional<Json>> deleting = page_->inspector().deleteIndexedDatabase(name);
    co_await std::move(deleting);
    if (guard.gone()) co_return;
  } else {
    QCoro::Task<void> removing = page_->removeStorage(kindOf(state_.store), name);
    co_await std::move(removing);
    if (guard.gone()) co_return;
  }
  QCoro::Task<void> loading = load();
  co_await std::move(loading);
}

QCoro::Task<void> StorageModel::clear() {
  const LifetimeGuard guard = life_.guard();
  if (state_.store == StoreKind::cookies) {
    if (WebPageEngine* engine = page_->engine()) engine->clearCookies(page_->url.value());
  } else if (state_.store == StoreKind::indexed) {
    // keys() makes a list of its own, so a load that replaces the databases while a deletion is
    // awaited does not disturb the loop.
    for (const QString& name : state_.databases.keys()) {
      QCoro::Task<std::optional<Json>> deleting =
          page_->inspector().call(QStringLiteral("deleteIndexedDb"), Json{{"name", name.toStdString()}});
      co_await std::move(deleting);
      if (guard.gone()) co_return;
    }
  } else {
    QCoro::Task<void> clearing = page_->clearStorage(kindOf(state_.store));
    co_await std::move(clearing);
    if (guard.gone()) co_return;
  }
  QCoro::Task<void> loading = load();
  co_await std::move(loading);
}

}  // namespace quorindal
