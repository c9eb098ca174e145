#include "web/inapp_web_host.h"

#include "core/lifetime.h"
#include "web/resource_bridge.h"
#include "web/web_engine_environment.h"
#include "web/web_page.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkCookie>
#include <QPromise>
#include <QWebChannel>
#include <QWebEngineCookieStore>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace quorindal {
namespace {

const QString kSchemeScript = QStringLiteral("quorindal-scheme");
const QString kAgentScript = QStringLiteral("quorindal-agent");
const QString kResourceScript = QStringLiteral("quorindal-resources");

// The page's resources as Chromium times them, its elements that fail to load, and the element
// the user picked. It runs in a world of its own: it sees the page's document and timing, not
// its globals.
const char* const kResourceWatcher = R"JS(
new QWebChannel(qt.webChannelTransport, function (channel) {
  var picks = channel.objects.quorindalPick;
  if (picks && window === window.top) {
    document.addEventListener('quorindalpick', function () {
      var root = document.documentElement;
      var text = root && root.getAttribute('data-quorindal-pick');
      if (root) root.removeAttribute('data-quorindal-pick');
      if (text) picks.picked(String(text));
    }, true);
  }
  var bridge = channel.objects.quorindalResources;
  if (!bridge) return;
  try {
    new PerformanceObserver(function (list) {
      list.getEntries().forEach(function (e) { bridge.resource(e.name, e.initiatorType || '', e.duration); });
    }).observe({ type: 'resource', buffered: true });
  } catch (e) {}
  window.addEventListener('error', function (ev) {
    var t = ev.target;
    if (!t || t === window) return;
    var url = t.currentSrc || t.src || t.href;
    if (url) bridge.failed(String(url), 'Failed to load ' + String(t.tagName || 'resource').toLowerCase());
  }, true);
});
)JS";

QString jsNumber(double value) { return QString::number(value, 'g', 17); }

QWebEngineScript scriptOf(const QString& name, const QString& source, QWebEngineScript::ScriptWorldId world) {
  QWebEngineScript script;
  script.setName(name);
  script.setSourceCode(source);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setRunsOnSubFrames(true);
  script.setWorldId(world);
  return script;
}

void replaceScript(QWebEngineScriptCollection& scripts, const QString& name, std::optional<QWebEngineScript> with) {
  for (const QWebEngineScript& old : scripts.find(name)) scripts.remove(old);
  if (with) scripts.insert(*with);
}

std::optional<QString> textOfValue(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  if (value.typeId() == QMetaType::QString) return value.toString();
  const QJsonValue json = QJsonValue::fromVariant(value);
  if (json.isUndefined()) return value.toString();
  if (json.isObject()) return QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
  if (json.isArray()) return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
  if (json.isBool()) return json.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  if (json.isDouble()) return jsNumber(json.toDouble());
  if (json.isString()) return json.toString();
  return value.toString();
}

ConsoleLevel levelOf(QWebEnginePage::JavaScriptConsoleMessageLevel level) {
  switch (level) {
    case QWebEnginePage::ErrorMessageLevel:
      return ConsoleLevel::error;
    case QWebEnginePage::WarningMessageLevel:
      return ConsoleLevel::warn;
    case QWebEnginePage::InfoMessageLevel:
      break;
  }
  return ConsoleLevel::log;  // debug, info and log all arrive as Info
}

bool cookieApplies(const QNetworkCookie& cookie, const QUrl& url) {
  const QString host = url.host();
  QString domain = cookie.domain();
  if (domain.isEmpty()) return false;
  if (domain.startsWith(QLatin1Char('.'))) {
    domain = domain.mid(1);
    if (host != domain && !host.endsWith(QLatin1Char('.') + domain)) return false;
  } else if (host != domain) {
    return false;
  }
  const QString path = cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path();
  const QString urlPath = url.path().isEmpty() ? QStringLiteral("/") : url.path();
  if (!urlPath.startsWith(path)) return false;
  return path.endsWith(QLatin1Char('/')) || urlPath.size() == path.size() ||
         urlPath.at(path.size()) == QLatin1Char('/');
}

// The one answer of one script run; finished with none when the view goes first.
class PendingCall {
 public:
  PendingCall() { promise_.start(); }
  QFuture<std::optional<QString>> future() { return promise_.future(); }
  void complete(std::optional<QString> value) {
    if (done_) return;
    done_ = true;
    promise_.addResult(std::move(value));
    promise_.finish();
  }

 private:
  QPromise<std::optional<QString>> promise_;
  bool done_ = false;
};

// Sends this tab's own user agent in every request's header.
class AgentInterceptor final : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    if (!agent.isEmpty()) info.setHttpHeader("User-Agent", agent.toUtf8());
  }
  QString agent;
};

}  // namespace

struct InAppWebHost::Shared {
  QString storageFolder;
  QWebEngineProfile* profile = nullptr;  // made with the first view: Chromium starts only then
  QList<QNetworkCookie> cookies;         // a mirror of the profile's store
  QString channelScript;
};

namespace {

class InAppEngine;

// One tab's Chromium page: its console lines and new windows go to the WebPage.
class TabPage final : public QWebEnginePage {
 public:
  TabPage(QWebEngineProfile* profile, WebPage& page, QObject* parent) : QWebEnginePage(profile, parent), page_(page) {}

 protected:
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int,
                                const QString&) override {
    page_.addConsole(levelOf(level), message);
  }

 private:
  WebPage& page_;
};

class InAppEngine final : public WebPageEngine {
 public:
  InAppEngine(TabPage& tab, AgentInterceptor& agent, std::shared_ptr<InAppWebHost::Shared> shared)
      : tab_(tab), agent_(agent), shared_(std::move(shared)) {}
  ~InAppEngine() override { endPending(); }

  void endPending() {
    const QList<std::shared_ptr<PendingCall>> calls = pending_;
    pending_.clear();
    for (const std::shared_ptr<PendingCall>& call : calls) call->complete(std::nullopt);
  }

  void load(const QString& url) override { tab_.load(QUrl(url)); }
  void goBack() override { tab_.triggerAction(QWebEnginePage::Back); }
  void goForward() override { tab_.triggerAction(QWebEnginePage::Forward); }
  void reload() override { tab_.triggerAction(QWebEnginePage::Reload); }
  void stop() override { tab_.triggerAction(QWebEnginePage::Stop); }

  QCoro::Task<std::optional<QString>> html() override {
    auto call = track();
    tab_.toHtml([call](const QString& text) { call->complete(text); });
    QFuture<std::optional<QString>> future = call->future();
    co_return co_await future;
  }

  QCoro::Task<std::optional<QString>> evaluate(QString script) override {
    auto call = track();
    tab_.runJavaScript(script, QWebEngineScript::MainWorld,
                       [call](const QVariant& value) { call->complete(textOfValue(value)); });
    QFuture<std::optional<QString>> future = call->future();
    co_return co_await future;
  }

  QCoro::Task<QList<WebCookie>> cookies(QString url) override {
    QList<WebCookie> out;
    const QUrl target(url);
    for (const QNetworkCookie& cookie : shared_->cookies) {
      if (!cookieApplies(cookie, target)) continue;
      WebCookie entry{.name = QString::fromUtf8(cookie.name()), .value = QString::fromUtf8(cookie.value())};
      entry.domain = cookie.domain();
      entry.path = cookie.path();
      if (!cookie.isSessionCookie()) entry.expires = cookie.expirationDate().toLocalTime();
      entry.secure = cookie.isSecure();
      entry.httpOnly = cookie.isHttpOnly();
      out.append(entry);
    }
    co_return out;
  }

  void setCookie(const QString& url, const QString& name, const QString& value) override {
    shared_->profile->cookieStore()->setCookie(QNetworkCookie(name.toUtf8(), value.toUtf8()), QUrl(url));
  }
  void deleteCookie(const QString& url, const QString& name) override {
    const QUrl target(url);
    for (const QNetworkCookie& cookie : shared_->cookies) {
      if (QString::fromUtf8(cookie.name()) == name && cookieApplies(cookie, target))
        shared_->profile->cookieStore()->deleteCookie(cookie);
    }
  }
  void clearCookies(const QString& url) override {
    const QUrl target(url);
    for (const QNetworkCookie& cookie : shared_->cookies) {
      if (cookieApplies(cookie, target)) shared_->profile->cookieStore()->deleteCookie(cookie);
    }
  }
  void clearCache() override { shared_->profile->clearHttpCache(); }
  void find(const QString& text) override { tab_.findText(text); }
  void clearFind() override { tab_.findText(QString()); }

  QCoro::Task<void> setColorScheme(bool dark) override {
    replaceScript(tab_.scripts(), kSchemeScript,
                  scriptOf(kSchemeScript, colorSchemeScript(dark), QWebEngineScript::MainWorld));
    QCoro::Task<std::optional<QString>> running = evaluate(colorSchemeScript(dark));
    co_await std::move(running);
  }

  void setUserAgent(const std::optional<QString>& agent) override {
    agent_.agent = agent.value_or(QString());
    if (!agent || agent->isEmpty()) {
      replaceScript(tab_.scripts(), kAgentScript, std::nullopt);
      return;
    }
    const QByteArray literal = QJsonDocument(QJsonArray{*agent}).toJson(QJsonDocument::Compact);
    const QString source =
        QStringLiteral("Object.defineProperty(navigator, 'userAgent', {get: function () { return %1[0]; }});")
            .arg(QString::fromUtf8(literal));
    replaceScript(tab_.scripts(), kAgentScript, scriptOf(kAgentScript, source, QWebEngineScript::MainWorld));
  }

  QCoro::Task<void> zoomBy(double factor) override {
    const QString script = QStringLiteral(
                               "(function(){var r=document.documentElement;if(!r)return;"
                               "var z=parseFloat(r.style.zoom)||1;var f=%1;r.style.zoom=String(f===0?1:z*f);})()")
                               .arg(jsNumber(factor));
    QCoro::Task<std::optional<QString>> running = evaluate(script);
    co_await std::move(running);
  }

 private:
  std::shared_ptr<PendingCall> track() {
    auto call = std::make_shared<PendingCall>();
    pending_.append(call);
    if (pending_.size() > 64) pending_.removeIf([](const auto& c) { return c.use_count() == 1; });
    return call;
  }

  TabPage& tab_;
  AgentInterceptor& agent_;
  std::shared_ptr<InAppWebHost::Shared> shared_;
  QList<std::shared_ptr<PendingCall>> pending_;
};

// The view of one tab; it feeds the WebPage with the view's events while it lives.
class PageView final : public QWebEngineView {
 public:
  PageView(WebPage& page, std::shared_ptr<InAppWebHost::Shared> shared, QWidget* parent)
      : QWebEngineView(parent), page_(&page) {
    setObjectName(QStringLiteral("web-") + page.id());
    tab_ = new TabPage(shared->profile, page, this);
    agent_ = new AgentInterceptor(this);
    tab_->setUrlRequestInterceptor(agent_);
    configure(*tab_->settings());
    tab_->scripts().insert(
        scriptOf(kSchemeScript, colorSchemeScript(page.effectiveDark()), QWebEngineScript::MainWorld));
    if (!shared->channelScript.isEmpty()) {
      auto* channel = new QWebChannel(tab_);
      auto* bridge = new ResourceBridge;
      bridge->setParent(channel);
      channel->registerObject(QStringLiteral("quorindalResources"), bridge);
      auto* picks = new PickBridge;
      picks->setParent(channel);
      channel->registerObject(QStringLiteral("quorindalPick"), picks);
      picks->onPicked = [this](const QString& details) {
        if (page_) page_->elementPicked(details);
      };
      tab_->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
      tab_->scripts().insert(scriptOf(kResourceScript, shared->channelScript + QString::fromUtf8(kResourceWatcher),
                                      QWebEngineScript::ApplicationWorld));
      bridge->onResource = [this](const QString& url, const QString& type, double duration) {
        if (!page_) return;
        page_->addResource({.url = url,
                            .type = type.isEmpty() ? QStringLiteral("other") : type,
                            .at = QDateTime::currentDateTime(),
                            .duration = duration});
      };
      bridge->onFailed = [this](const QString& url, const QString& error) {
        if (page_) page_->reportResource(url, error, std::nullopt);
      };
    }
    setPage(tab_);
    connectEvents();
    engine_ = std::make_unique<InAppEngine>(*tab_, *agent_, std::move(shared));
    page.attach(engine_.get());
    if (!page.requestedUrl.isEmpty()) tab_->load(QUrl(page.requestedUrl));
  }

  ~PageView() override {
    life_.end();
    if (page_) page_->detach(engine_.get());
    engine_->endPending();
  }

 private:
  static void configure(QWebEngineSettings& settings) {
    settings.setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    settings.setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    // A local HTML file (a cloned repository's page) must not read the user's files and send
    // them away: it reaches no other origin.
    settings.setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings.setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  }

  void connectEvents() {
    connect(tab_, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
      if (!page_) return;
      const QString address = info.url().toString();
      switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
          page_->startedLoading(address);
          break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
        case QWebEngineLoadingInfo::LoadStoppedStatus:
          page_->finishedLoading(address);
          page_->title.set(tab_->title() == address ? page_->title.value() : tab_->title());
          refreshHistory();
          break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
          page_->failed(info.errorString().isEmpty() ? QStringLiteral("Error %1").arg(info.errorCode())
                                                     : info.errorString());
          // An answer such as 404 is a failed load of its own domain: the network view shows its code.
          page_->reportResource(address, page_->error.value(),
                                info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain
                                    ? std::optional<int>(info.errorCode())
                                    : std::nullopt);
          refreshHistory();
          break;
      }
    });
    connect(tab_, &QWebEnginePage::loadProgress, this, [this](int value) {
      if (page_) page_->progress.set(value);
    });
    connect(tab_, &QWebEnginePage::titleChanged, this, [this](const QString& text) {
      // Chromium shows the address as the title of a page without one.
      if (page_)
        page_->title.set(text == tab_->url().toString() || text == tab_->url().toDisplayString() ? QString() : text);
    });
    connect(tab_, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
      if (!page_) return;
      if (!url.isEmpty()) page_->url.set(url.toString());
      refreshHistory();
    });
    connect(tab_, &QWebEnginePage::renderProcessTerminated, this, [this] { engine_->endPending(); });
    connect(tab_, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
      // Never a window of Chromium's own: the tabs open it, or nothing does.
      if (!page_ || !page_->onNewWindow || request.requestedUrl().isEmpty()) return;
      // A local file opens only local files: its script must not carry what it read elsewhere.
      if (tab_->url().isLocalFile() && !request.requestedUrl().isLocalFile()) return;
      page_->onNewWindow(request.requestedUrl().toString());
    });
    connect(page_, &QObject::destroyed, this, [this] { page_ = nullptr; });
  }

  void refreshHistory() {
    if (!page_) return;
    page_->canGoBack.set(tab_->history()->canGoBack());
    page_->canGoForward.set(tab_->history()->canGoForward());
  }

  WebPage* page_;
  TabPage* tab_ = nullptr;
  AgentInterceptor* agent_ = nullptr;
  std::unique_ptr<InAppEngine> engine_;
  Lifetime life_;
};

}  // namespace

InAppWebHost::InAppWebHost(const QString& storageFolder) : shared_(std::make_shared<Shared>()) {
  shared_->storageFolder = storageFolder;
}

namespace {

void makeProfile(InAppWebHost::Shared& shared);

}  // namespace

InAppWebHost::~InAppWebHost() {
  if (!shared_->profile) return;
  // A view that outlives the host still uses the profile: it goes once the loop runs again.
  if (shared_.use_count() == 1) {
    delete shared_->profile;
  } else {
    shared_->profile->deleteLater();
  }
}

QWidget* InAppWebHost::buildView(WebPage& page, QWidget* parent) {
  if (!shared_->profile) makeProfile(*shared_);
  return new PageView(page, shared_, parent);
}

QWebEngineProfile* InAppWebHost::profile() const {
  if (!shared_->profile) makeProfile(*shared_);
  return shared_->profile;
}

namespace {

void makeProfile(InAppWebHost::Shared& shared) {
  prepareWebEngine();
  const QString& folder = shared.storageFolder;
  if (folder.isEmpty()) {
    shared.profile = new QWebEngineProfile;
  } else {
    shared.profile = new QWebEngineProfile(QStringLiteral("quorindal"));
    for (const QString& sub : {QStringLiteral("web"), QStringLiteral("web-cache")}) {
      const QString path = folder + QLatin1Char('/') + sub;
      QDir().mkpath(path);
      QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    shared.profile->setPersistentStoragePath(folder + QStringLiteral("/web"));
    shared.profile->setCachePath(folder + QStringLiteral("/web-cache"));
  }
  QFile channelJs(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (channelJs.open(QIODevice::ReadOnly)) shared.channelScript = QString::fromUtf8(channelJs.readAll());
  QWebEngineCookieStore* store = shared.profile->cookieStore();
  InAppWebHost::Shared* mirror = &shared;
  QObject::connect(store, &QWebEngineCookieStore::cookieAdded, shared.profile, [mirror](const QNetworkCookie& c) {
    mirror->cookies.removeIf([&c](const QNetworkCookie& old) { return old.hasSameIdentifier(c); });
    mirror->cookies.append(c);
  });
  QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, shared.profile, [mirror](const QNetworkCookie& c) {
    mirror->cookies.removeIf([&c](const QNetworkCookie& old) { return old.hasSameIdentifier(c); });
  });
  store->loadAllCookies();
}

}  // namespace

}  // namespace quorindal
