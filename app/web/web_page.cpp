/*
 * Turns a tab's operations into engine calls or JavaScript, and the view's events back into
 * notifier values. open() sets the address at once and the load events correct it; console and
 * resource entries gather in capped lists that a new load clears unless preserveLog is on. Storage
 * goes through scripts built from quoted literals, picking through the inspector. A coroutine that
 * uses the page after an await holds a guard of life_, since the page can go while the engine
 * answers. The free functions at the end only build text.
 */
#include "web/web_page.h"

#include "web/address_input.h"
#include "web/inspector/web_inspector.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

namespace quorindal {
namespace {

// Works on its own copy of the list, which the caller then sets as the new value. The oldest
// entries go first: a full list of 500 grows to 501 and loses the one at the front.
template <class T>
QList<T> appended(QList<T> list, T entry) {
  list.append(std::move(entry));
  if (list.size() > kWebPageListLimit) list.remove(0, list.size() - kWebPageListLimit);
  return list;
}

QString areaOf(WebStorageKind kind) {
  return kind == WebStorageKind::local ? QStringLiteral("localStorage") : QStringLiteral("sessionStorage");
}

// A JSON string literal: quotes, backslashes and "</script>" stay inside the string.
QString jsStringLiteral(const QString& text) {
  // The text is wrapped in an array to be serialised as a document, then the two brackets are cut
  // off: ["a"] becomes "a", quotes kept.
  const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString textOf(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  if (value.isDouble()) return QString::number(value.toDouble());
  if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  if (value.isNull()) return QStringLiteral("null");
  return QString::fromUtf8(
      QJsonDocument(value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject()))
          .toJson(QJsonDocument::Compact));
}

}  // namespace

// url is declared before requestedUrl, so it copies `requested` before that string is moved from.
// Swapping the two members would leave url with a moved-from string.
WebPage::WebPage(QString id, QString requested, QObject* parent)
    : QObject(parent), url(requested), requestedUrl(std::move(requested)), id_(std::move(id)) {}

WebPage::~WebPage() {
  // Ended before the inspector goes, so that a coroutine resumed from here on finds its guard gone
  // and leaves the page alone.
  life_.end();
  inspector_.reset();
}

// clock_ is read only when the inspector is made, so a later useClock does not reach it. The load
// events test inspector_ instead of calling this, which spares a tab that was never inspected from
// making one.
WebInspector& WebPage::inspector() {
  if (!inspector_) inspector_ = std::make_unique<WebInspector>(*this, *clock_);
  return *inspector_;
}

QCoro::Task<void> WebPage::startPicking() {
  if (!engine_) co_return;
  picking.set(true);
  QCoro::Task<std::optional<Json>> sending = inspector().call(QStringLiteral("pick"), Json{{"on", true}});
  co_await std::move(sending);
}

// Unlike startPicking, this does not stop for a missing engine: the flag has to clear even when
// the view has already gone.
QCoro::Task<void> WebPage::stopPicking() {
  picking.set(false);
  QCoro::Task<std::optional<Json>> sending = inspector().call(QStringLiteral("pick"), Json{{"on", false}});
  co_await std::move(sending);
}

void WebPage::elementPicked(const QString& payload) {
  // Cleared before parsing, so a payload that cannot be read still ends the pick.
  picking.set(false);
  // The payload crosses from the page: a forged one can only name one of the page's elements.
  if (std::optional<ElementDetails> details = ElementDetails::fromJson(payload)) inspector().picked(*details);
}

void WebPage::detach(WebPageEngine* engine) {
  if (!engine || engine == engine_) engine_ = nullptr;
}

QString WebPage::displayTitle() const {
  if (!title.value().isEmpty()) return title.value();
  if (url.value().isEmpty()) return {};
  return hostOf(url.value());
}

bool WebPage::effectiveDark() const {
  switch (colorScheme.value()) {
    case WebColorScheme::dark:
      return true;
    case WebColorScheme::light:
      return false;
    case WebColorScheme::automatic:
      break;
  }
  return appDark.value();
}

// Input that normalises to nothing leaves the page as it was. Without an engine the address is
// still kept in requestedUrl, for the view made later to load.
void WebPage::open(const QString& text) {
  const QString target = normalizeUrlInput(text);
  if (target.isEmpty()) return;
  url.set(target);
  error.set(std::nullopt);
  requestedUrl = target;
  if (engine_) engine_->load(target);
}

void WebPage::goBack() {
  if (engine_) engine_->goBack();
}
void WebPage::goForward() {
  if (engine_) engine_->goForward();
}
void WebPage::reload() {
  if (engine_) engine_->reload();
}
void WebPage::stop() {
  if (engine_) engine_->stop();
}

QCoro::Task<void> WebPage::evaluate(QString expression) {
  addConsole(ConsoleLevel::input, expression);
  if (!engine_) {
    addConsole(ConsoleLevel::error, QStringLiteral("no page"));
    co_return;
  }
  // Taken before the await: the page may be destroyed while the script runs, and after that not
  // even the console may be touched.
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<QString>> running = engine_->evaluate(expression);
  const std::optional<QString> value = co_await std::move(running);
  if (guard.gone()) co_return;
  addConsole(ConsoleLevel::result, value.value_or(QStringLiteral("undefined")));
}

void WebPage::addConsole(ConsoleLevel level, const QString& message) {
  console.set(appended(console.value(), ConsoleEntry{level, message}));
}

void WebPage::addResource(ResourceEntry entry) { resources.set(appended(resources.value(), std::move(entry))); }

// Searches from the end, so the newest entry of an address that was fetched several times gets the
// outcome. An absent failure or status leaves the entry's own value in place, so two reports can
// fill in one entry. An address not listed gets a new entry stamped with the current time.
void WebPage::reportResource(const QString& address, std::optional<QString> failure, std::optional<int> status) {
  QList<ResourceEntry> list = resources.value();
  for (qsizetype i = list.size() - 1; i >= 0; --i) {
    if (list[i].url != address) continue;
    if (failure) list[i].error = failure;
    if (status) list[i].status = status;
    resources.set(std::move(list));
    return;
  }
  addResource({.url = address, .at = QDateTime::currentDateTime(), .status = status, .error = failure});
}

// A missing or empty address keeps the one shown, which open() may have set already.
void WebPage::startedLoading(const std::optional<QString>& address) {
  loading.set(true);
  progress.set(0);
  error.set(std::nullopt);
  if (!preserveLog.value()) {
    clearConsole();
    clearResources();
  }
  picking.set(false);
  if (inspector_) inspector_->documentChanged();
  if (address && !address->isEmpty()) url.set(*address);
}

void WebPage::finishedLoading(const std::optional<QString>& address) {
  loading.set(false);
  progress.set(100);
  if (address && !address->isEmpty()) url.set(*address);
  if (inspector_) inspector_->documentLoaded();
  // Comes last, so the callback sees the final address and the loading state already settled.
  if (onLoaded) onLoaded(url.value(), title.value());
}

// The error stays until the next open() or startedLoading clears it; progress keeps its last
// value.
void WebPage::failed(const QString& description) {
  error.set(description);
  loading.set(false);
}

// The choice is stored even without an engine. The engine is given only dark or light, with
// automatic resolved through appDark.
QCoro::Task<void> WebPage::setColorScheme(WebColorScheme scheme) {
  colorScheme.set(scheme);
  if (!engine_) co_return;
  QCoro::Task<void> setting = engine_->setColorScheme(effectiveDark());
  co_await std::move(setting);
}

QCoro::Task<void> WebPage::setAppDark(bool dark) {
  if (dark == appDark.value()) co_return;
  // Stored even under an explicit scheme, so that a later switch to automatic finds the current
  // value; the engine is told only when automatic is in force.
  appDark.set(dark);
  if (colorScheme.value() != WebColorScheme::automatic || !engine_) co_return;
  QCoro::Task<void> setting = engine_->setColorScheme(dark);
  co_await std::move(setting);
}

// Drops the script's reply and touches no member after the await, so it needs no lifetime guard.
QCoro::Task<void> WebPage::run(QString script) {
  if (!engine_) co_return;
  QCoro::Task<std::optional<QString>> running = engine_->evaluate(std::move(script));
  co_await std::move(running);
}

// The script answers with pairs such as [["theme","dark"]], which become the map's entries. No
// engine, no reply and a reply that is not an array all give an empty map, so a caller cannot tell
// them from an empty storage.
QCoro::Task<QMap<QString, QString>> WebPage::storage(WebStorageKind kind) {
  QMap<QString, QString> out;
  if (!engine_) co_return out;
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<QString>> running =
      engine_->evaluate(QStringLiteral("JSON.stringify(Object.entries(window.%1))").arg(areaOf(kind)));
  const std::optional<QString> reply = co_await std::move(running);
  if (guard.gone() || !reply || reply->isEmpty()) co_return out;
  const QJsonDocument document = QJsonDocument::fromJson(reply->toUtf8());
  if (!document.isArray()) co_return out;
  for (const QJsonValue& pair : document.array()) {
    const QJsonArray entry = pair.toArray();
    if (entry.size() < 2) continue;
    out.insert(textOf(entry[0]), textOf(entry[1]));
  }
  co_return out;
}

// The three values go to one arg() call, which fills the markers in a single pass. Chained calls
// would also replace a "%2" or "%3" that the key happens to contain.
QCoro::Task<void> WebPage::setStorage(WebStorageKind kind, QString key, QString value) {
  QCoro::Task<void> running =
      run(QStringLiteral("window.%1.setItem(%2, %3)").arg(areaOf(kind), jsStringLiteral(key), jsStringLiteral(value)));
  co_await std::move(running);
}

QCoro::Task<void> WebPage::removeStorage(WebStorageKind kind, QString key) {
  QCoro::Task<void> running = run(QStringLiteral("window.%1.removeItem(%2)").arg(areaOf(kind), jsStringLiteral(key)));
  co_await std::move(running);
}

QCoro::Task<void> WebPage::clearStorage(WebStorageKind kind) {
  QCoro::Task<void> running = run(QStringLiteral("window.%1.clear()").arg(areaOf(kind)));
  co_await std::move(running);
}

QString hostOf(const QString& text) {
  const QUrl parsed(text, QUrl::StrictMode);
  if (parsed.isValid() && !parsed.host().isEmpty()) return parsed.host();
  return text;
}

QString curlFor(const QString& url) {
  QString quoted = url;
  // Nothing can be escaped inside a shell's single quotes, so each quote closes the string, adds
  // an escaped quote and reopens it: it's becomes it'\''s.
  quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QStringLiteral("curl -i '") + quoted + QLatin1Char('\'');
}

QString fetchFor(const QString& url) {
  QString quoted;
  quoted.reserve(url.size() + 8);
  for (const QChar c : url) {
    // The backslash first: left alone, one before a quote would end the string.
    if (c == QLatin1Char('\\')) {
      quoted += QStringLiteral("\\\\");
    } else if (c == QLatin1Char('\'')) {
      quoted += QStringLiteral("\\'");
    } else if (c == QChar(0x2028) || c == QChar(0x2029) || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
      quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    } else {
      quoted += c;
    }
  }
  // Joined with + and not through arg(), because an address may hold sequences such as %20 that
  // arg() would take for markers.
  return QStringLiteral("fetch('") + quoted + QStringLiteral("').then(r => r.text()).then(console.log)");
}

// Safe to run repeatedly in one document: the matchMedia wrapper and the hooks are installed once,
// guarded by __qMM and __qSchemeHooked, while each run stores the new scheme and replaces
// __qSchemeApply. The hooks call that function through the window, so those from the first run
// apply the latest scheme to style sheets that arrive later.
QString colorSchemeScript(bool dark) {
  // A media rule's first text is kept in __qOrig, since the rewritten one no longer names the
  // feature: "(prefers-color-scheme: dark)" becomes "all" in dark and "not all" in light, and can
  // switch back. Sheets whose rules the browser refuses to show are skipped. __qScheme is set
  // before listeners are told, because the `matches` getter compares against it, and they are told
  // only when the scheme differs from the previous run's.
  static const QString body = QStringLiteral(R"JS((function (W) {
  var w = window;
  if (!w.__qMM) {
    var own = w.matchMedia ? w.matchMedia.bind(w) : null;
    w.__qMM = own || function (q) {
      return { media: q, matches: false, onchange: null, addListener: function () {}, removeListener: function () {},
               addEventListener: function () {}, removeEventListener: function () {},
               dispatchEvent: function () { return true; } };
    };
    w.__qSchemeLists = [];
    w.matchMedia = function (q) {
      var m = /prefers-color-scheme\s*:\s*(dark|light)/.exec(String(q));
      if (!m) return w.__qMM(q);
      var list = { media: String(q), onchange: null, __qWants: m[1], __qListeners: [],
        addEventListener: function (t, f) { if (t === 'change' && f) this.__qListeners.push(f); },
        removeEventListener: function (t, f) { this.__qListeners = this.__qListeners.filter(function (g) { return g !== f; }); },
        addListener: function (f) { if (f) this.__qListeners.push(f); },
        removeListener: function (f) { this.__qListeners = this.__qListeners.filter(function (g) { return g !== f; }); },
        dispatchEvent: function () { return true; } };
      Object.defineProperty(list, 'matches', { get: function () { return this.__qWants === w.__qScheme; } });
      w.__qSchemeLists.push(list);
      return list;
    };
  }
  var changed = w.__qScheme !== W;
  w.__qScheme = W;
  var feature = /\(\s*prefers-color-scheme\s*:\s*(dark|light)\s*\)/g;
  function walk(rules) {
    for (var i = 0; i < rules.length; i++) {
      var r = rules[i];
      if (r.media && (r.__qOrig !== undefined || /prefers-color-scheme/.test(r.media.mediaText))) {
        if (r.__qOrig === undefined) r.__qOrig = r.media.mediaText;
        var text = r.__qOrig.replace(feature, function (all, v) { return v === W ? 'all' : 'not all'; });
        try { if (r.media.mediaText !== text) r.media.mediaText = text; } catch (e) {}
      }
      var inner = null;
      try { inner = r.cssRules; } catch (e) {}
      if (inner) walk(inner);
    }
  }
  function apply() {
    if (document.documentElement) document.documentElement.style.colorScheme = W;
    var sheets = document.styleSheets || [];
    for (var i = 0; i < sheets.length; i++) {
      var rules = null;
      try { rules = sheets[i].cssRules; } catch (e) { continue; }
      if (rules) walk(rules);
    }
  }
  apply();
  if (changed) {
    w.__qSchemeLists.forEach(function (list) {
      try {
        var ev = { matches: list.matches, media: list.media, type: 'change', target: list };
        if (list.onchange) list.onchange(ev);
        list.__qListeners.slice().forEach(function (f) { f(ev); });
      } catch (e) {}
    });
  }
  if (!w.__qSchemeHooked) {
    w.__qSchemeHooked = true;
    document.addEventListener('DOMContentLoaded', function () { w.__qSchemeApply(); });
    w.addEventListener('load', function () { w.__qSchemeApply(); });
    var watch = function () {
      if (!w.MutationObserver || !document.documentElement) return;
      new MutationObserver(function (records) {
        records.forEach(function (rec) {
          rec.addedNodes.forEach(function (n) {
            if (n.tagName === 'STYLE' || n.tagName === 'LINK') w.__qSchemeApply();
            if (n.tagName === 'LINK') n.addEventListener('load', function () { w.__qSchemeApply(); });
          });
        });
      }).observe(document.documentElement, { childList: true, subtree: true });
    };
    if (document.documentElement) watch(); else document.addEventListener('DOMContentLoaded', watch);
  }
  w.__qSchemeApply = apply;
}))JS");
  // The body is a bare function expression; this suffix calls it with the scheme. arg() binds to
  // the suffix alone, so the body is never searched for markers.
  return body + QStringLiteral("('%1');").arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
}

}  // namespace quorindal
