/*
 * Holds the browser's remembered state in one notifier and mirrors it to local preferences as
 * text. The constructor starts an asynchronous read that fills the state and then raises
 * readDone_, the signal restoreTabs waits for. Changes to the dock, bookmarks and history copy the
 * state, alter the copy, publish it and then write the key concerned. Open tabs take another path:
 * rememberTabs saves them after a delay without touching the state, and only once restored_ is
 * set, so that the tabs of the last run are not overwritten before they are reopened.
 */
#include "ui/app/browser_prefs.h"

#include "core/ignoring_failure.h"
#include "ui/app/local_prefs.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <chrono>

namespace quorindal {
namespace {

using namespace std::chrono_literals;

const QString kDock = QStringLiteral("browserDock");
const QString kBookmarks = QStringLiteral("browserBookmarks");
const QString kHistory = QStringLiteral("browserHistory");
const QString kTabs = QStringLiteral("browserTabs");

// These words are what firstRead compares against, so both places must change together. Bottom is
// also the result for a value outside the enum.
QString dockName(DevToolsDock dock) {
  switch (dock) {
    case DevToolsDock::right:
      return QStringLiteral("right");
    case DevToolsDock::left:
      return QStringLiteral("left");
    case DevToolsDock::bottom:
      break;
  }
  return QStringLiteral("bottom");
}

QString compact(const QJsonDocument& document) { return QString::fromUtf8(document.toJson(QJsonDocument::Compact)); }

// Accepts a value of another kind where a text is expected, so that an odd title does not lose its
// entry: 42 reads as "42", true as "true", an array or object as its compact JSON. Missing and
// null read as an empty text.
QString textOf(const QJsonValue& value) {
  if (value.isUndefined() || value.isNull()) return {};
  if (value.isString()) return value.toString();
  if (value.isDouble()) return QString::number(value.toDouble());
  if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  return value.isArray() ? compact(QJsonDocument(value.toArray())) : compact(QJsonDocument(value.toObject()));
}

// The objects of a stored list whose "url" is a text; anything else reads as nothing.
QList<QJsonObject> entriesOf(const QString& text) {
  QList<QJsonObject> out;
  if (text.isEmpty()) return out;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
  if (!document.isArray()) return out;
  for (const QJsonValue& element : document.array()) {
    if (element.isObject() && element.toObject().value(QStringLiteral("url")).isString())
      out.append(element.toObject());
  }
  return out;
}

// Local time with milliseconds and no offset, such as 09:30:00.250 for the time part. firstRead
// parses it back with ISODateWithMs, which takes a text without an offset as local time.
QString isoOf(const QDateTime& at) { return at.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }

}  // namespace

// An address that carries neither a name nor a password comes back exactly as given, because
// QUrl's toString could spell it differently and the lists here match addresses by exact text.
// With user:pw@host in it, only host remains; a password alone is enough to trigger the removal.
QString withoutCredentials(const QString& url) {
  QUrl parsed(url);
  if (!parsed.isValid() || (parsed.userName().isEmpty() && parsed.password().isEmpty())) return url;
  parsed.setUserInfo(QString());
  return parsed.toString();
}

// Exact text comparison. toggleBookmark stores addresses after withoutCredentials, so pass the
// address in that form too.
bool BrowserPrefsState::isBookmarked(const QString& url) const {
  if (url.isEmpty()) return false;
  return std::any_of(bookmarks.begin(), bookmarks.end(), [&url](const Bookmark& b) { return b.url == url; });
}

BrowserPrefs::BrowserPrefs(LocalPrefs& prefs, Clock& clock) : prefs_(prefs), clock_(clock) {
  // Nobody awaits this read and its failure is dropped; until it finishes, the state holds the
  // defaults.
  ignoringFailure(firstRead());
}

BrowserPrefs::~BrowserPrefs() {
  // Ended first, so that a coroutine of this object that resumes later finds its guard gone and
  // leaves the members alone.
  life_.end();
  if (pendingSave_) pendingSave_->cancel();
}

QCoro::Task<void> BrowserPrefs::firstRead() {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<QMap<QString, QString>> reading = prefs_.read();
  const QMap<QString, QString> stored = co_await std::move(reading);
  // The object may have been destroyed during the wait, so no member is used before this test.
  if (guard.gone()) co_return;
  BrowserPrefsState next = state_.value();
  const QString dock = stored.value(kDock);
  // A missing or unknown word gives the bottom dock.
  next.dock = dock == QLatin1String("right")  ? DevToolsDock::right
              : dock == QLatin1String("left") ? DevToolsDock::left
                                              : DevToolsDock::bottom;
  for (const QJsonObject& entry : entriesOf(stored.value(kBookmarks))) {
    next.bookmarks.append(
        {entry.value(QStringLiteral("url")).toString(), textOf(entry.value(QStringLiteral("title")))});
  }
  for (const QJsonObject& entry : entriesOf(stored.value(kHistory))) {
    // The stored list is newest first, so stopping at the limit leaves out the oldest entries.
    if (next.history.size() >= kBrowserHistoryLimit) break;
    QDateTime at = QDateTime::fromString(textOf(entry.value(QStringLiteral("at"))), Qt::ISODateWithMs);
    // An entry with a missing or unreadable time is kept and dated now.
    if (!at.isValid()) at = clock_.now().toLocalTime();
    next.history.append(
        {entry.value(QStringLiteral("url")).toString(), textOf(entry.value(QStringLiteral("title"))), at});
  }
  const QString tabs = stored.value(kTabs);
  if (!tabs.isEmpty()) {
    const QJsonDocument document = QJsonDocument::fromJson(tabs.toUtf8());
    const QJsonObject object = document.object();
    const QJsonValue urls = object.value(QStringLiteral("urls"));
    const QJsonValue active = object.value(QStringLiteral("active"));
    if (document.isObject() && urls.isArray() && (active.isDouble() || active.isUndefined())) {
      for (const QJsonValue& url : urls.toArray()) {
        if (url.isString() && !url.toString().isEmpty()) next.savedTabs.append(url.toString());
      }
      next.savedActive = int(active.toDouble());
    }
  }
  next.loaded = true;
  // The state goes out before readDone_, because restoreTabs reads savedTabs as soon as readDone_
  // changes.
  state_.set(std::move(next));
  readDone_.set(true);
}

// Writes one key without waiting; a failure is dropped and the state in memory stays as it is.
// Callers pass an empty text for an empty list, which firstRead reads back as no entries.
void BrowserPrefs::write(const QString& name, const QString& text) { ignoringFailure(prefs_.write({{name, text}})); }

// Takes the list from the published state, so callers set state_ first. The whole history is
// written each time.
void BrowserPrefs::writeHistory() {
  QJsonArray list;
  for (const HistoryEntry& entry : state_.value().history) {
    list.append(QJsonObject{{QStringLiteral("url"), entry.url},
                            {QStringLiteral("title"), entry.title},
                            {QStringLiteral("at"), isoOf(entry.at)}});
  }
  write(kHistory, list.isEmpty() ? QString() : compact(QJsonDocument(list)));
}

void BrowserPrefs::toggleBookmark(const QString& raw, const QString& title) {
  const QString url = withoutCredentials(raw);
  if (url.isEmpty()) return;
  BrowserPrefsState next = state_.value();
  // Looks in the copy, since the iterator is used to erase from that same list.
  const auto found =
      std::find_if(next.bookmarks.begin(), next.bookmarks.end(), [&url](const Bookmark& b) { return b.url == url; });
  if (found != next.bookmarks.end()) {
    next.bookmarks.erase(found);
  } else {
    next.bookmarks.append({url, title.isEmpty() ? hostOf(url) : title});
  }
  // Built before next is moved into state_, after which its bookmarks can no longer be relied on.
  QJsonArray list;
  for (const Bookmark& b : next.bookmarks) {
    list.append(QJsonObject{{QStringLiteral("url"), b.url}, {QStringLiteral("title"), b.title}});
  }
  state_.set(std::move(next));
  write(kBookmarks, list.isEmpty() ? QString() : compact(QJsonDocument(list)));
}

// Moves an address to the front instead of listing it twice: with A, B, C stored, a visit to C
// gives C, A, B with the new title and time. Empty, "about:" and "data:" addresses are not
// recorded.
void BrowserPrefs::recordVisit(const QString& raw, const QString& title) {
  const QString url = withoutCredentials(raw);
  if (url.isEmpty() || url.startsWith(QLatin1String("about:")) || url.startsWith(QLatin1String("data:"))) return;
  BrowserPrefsState next = state_.value();
  next.history.removeIf([&url](const HistoryEntry& e) { return e.url == url; });
  next.history.prepend({url, title, clock_.now().toLocalTime()});
  // The list is newest first, so a 501st entry pushes out the oldest one.
  if (next.history.size() > kBrowserHistoryLimit) next.history.resize(kBrowserHistoryLimit);
  state_.set(std::move(next));
  writeHistory();
}

// Changes the title of the newest entry with this address and leaves its time and place alone. An
// empty title, an unknown address or an unchanged title publishes and writes nothing.
void BrowserPrefs::retitle(const QString& raw, const QString& title) {
  if (title.isEmpty()) return;
  const QString url = withoutCredentials(raw);
  BrowserPrefsState next = state_.value();
  for (HistoryEntry& entry : next.history) {
    if (entry.url != url) continue;
    if (entry.title == title) return;
    entry.title = title;
    state_.set(std::move(next));
    writeHistory();
    return;
  }
}

void BrowserPrefs::clearHistory() {
  BrowserPrefsState next = state_.value();
  next.history.clear();
  state_.set(std::move(next));
  write(kHistory, QString());
}

void BrowserPrefs::setDock(DevToolsDock dock) {
  BrowserPrefsState next = state_.value();
  next.dock = dock;
  state_.set(std::move(next));
  write(kDock, dockName(dock));
}

// Finds the text anywhere in the address or title, ignoring case, and returns matches newest
// first. Blank text or a limit of 0 gives an empty list.
QList<HistoryEntry> BrowserPrefs::suggest(const QString& text, int limit) const {
  const QString wanted = text.trimmed().toLower();
  QList<HistoryEntry> out;
  if (wanted.isEmpty()) return out;
  for (const HistoryEntry& entry : state_.value().history) {
    if (out.size() >= limit) break;
    if (entry.url.toLower().contains(wanted) || entry.title.toLower().contains(wanted)) out.append(entry);
  }
  return out;
}

void BrowserPrefs::rememberTabs(const BrowserTabsState& tabs) {
  if (!restored_) return;
  // Each call replaces the save still waiting, so several calls within 600 ms lead to one save,
  // with the last call's tabs.
  if (pendingSave_) pendingSave_->cancel();
  QStringList urls;
  int active = 0;
  for (qsizetype i = 0; i < tabs.pages.size(); ++i) {
    urls.append(withoutCredentials(tabs.pages[i]->url.value()));
    if (tabs.activeId == tabs.pages[i]->id()) active = int(i);
  }
  // The addresses as they are when the save fires, not when it was asked for.
  QList<std::weak_ptr<WebPage>> pages;
  // Weak pointers, so that a waiting save does not keep a page alive. A page gone by then is saved
  // with the address copied into urls, which has the same index.
  for (const std::shared_ptr<WebPage>& page : tabs.pages) pages.append(page);
  const LifetimeGuard guard = life_.guard();
  pendingSave_ = clock_.schedule(600ms, [this, guard, pages, urls, active] {
    if (guard.gone()) return;
    QStringList now = urls;
    for (qsizetype i = 0; i < pages.size(); ++i) {
      if (const std::shared_ptr<WebPage> page = pages[i].lock()) now[i] = withoutCredentials(page->url.value());
    }
    saveTabs(now, active);
  });
}

void BrowserPrefs::saveTabs(const QStringList& urls, int active) {
  // Also true for an empty list, so having no tabs clears the stored value just as having only
  // blank ones does.
  const bool allEmpty = std::all_of(urls.begin(), urls.end(), [](const QString& u) { return u.isEmpty(); });
  if (allEmpty) {
    write(kTabs, QString());
    return;
  }
  // Qt orders an object's keys; "urls" must come first.
  write(kTabs, QStringLiteral("{\"urls\":%1,\"active\":%2}")
                   .arg(compact(QJsonDocument(QJsonArray::fromStringList(urls))))
                   .arg(active));
}

QCoro::Task<bool> BrowserPrefs::restoreTabs(BrowserTabs& tabs) {
  if (restored_) co_return false;
  const LifetimeGuard guard = life_.guard();
  if (!readDone_.value()) {
    co_await qCoro(&readDone_, &NotifierSignals::changed);
    if (guard.gone()) co_return false;
  }
  // Tested again because another call, or markRestored, may have set it during the wait.
  if (restored_) co_return false;
  // Set even when nothing was saved, since rememberTabs ignores its calls until then.
  restored_ = true;
  const QStringList saved = state_.value().savedTabs;
  if (saved.isEmpty()) co_return false;
  std::shared_ptr<WebPage> chosen;
  for (qsizetype i = 0; i < saved.size(); ++i) {
    std::shared_ptr<WebPage> page = tabs.newTab(i == 0, saved[i]);
    if (i == state_.value().savedActive) chosen = page;
  }
  // An index outside the list matches no page, and then select is not called.
  if (chosen) tabs.select(chosen->id());
  co_return true;
}

}  // namespace quorindal
