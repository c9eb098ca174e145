#pragma once

// One browser tab: the observable state the screens read (address, title, progress, history
// flags, error, console, resources, appearance) and the operations that reach its live view
// through the attached engine. The page outlives its view; without an engine the operations
// do nothing (or answer empty).

#include "core/clock.h"
#include "core/lifetime.h"
#include "core/notifier.h"
#include "web/web_page_engine.h"

#include <QMap>
#include <QObject>

#include <functional>
#include <memory>

namespace quorindal {

inline constexpr int kWebPageListLimit = 500;

class WebInspector;

class WebPage : public QObject {
  Q_OBJECT

 public:
  WebPage(QString id, QString requestedUrl, QObject* parent = nullptr);
  ~WebPage() override;

  const QString& id() const { return id_; }

  Notifier<QString> url;
  Notifier<QString> title;
  Notifier<int> progress{0};
  Notifier<bool> loading{false};
  Notifier<bool> canGoBack{false};
  Notifier<bool> canGoForward{false};
  Notifier<std::optional<QString>> error;
  Notifier<QList<ConsoleEntry>> console;
  Notifier<QList<ResourceEntry>> resources;
  Notifier<bool> picking{false};
  Notifier<bool> preserveLog{true};
  Notifier<WebColorScheme> colorScheme{WebColorScheme::automatic};
  Notifier<bool> appDark{false};

  // The address a newly made view loads first.
  QString requestedUrl;
  std::function<void(const QString& url)> onNewWindow;
  std::function<void(const QString& url, const QString& title)> onLoaded;

  WebPageEngine* engine() const { return engine_; }
  void attach(WebPageEngine* engine) { engine_ = engine; }
  // Forgets `engine` when it is the attached one (or none is given); a newer view's stays.
  void detach(WebPageEngine* engine = nullptr);

  // The page's inspector bridge, made on first use with the page's clock.
  WebInspector& inspector();
  // Before the first use of inspector(): the clock its timers run on.
  void useClock(Clock& clock) { clock_ = &clock; }

  QString displayTitle() const;
  bool effectiveDark() const;

  void open(const QString& text);
  void goBack();
  void goForward();
  void reload();
  void stop();
  QCoro::Task<void> evaluate(QString expression);

  void addConsole(ConsoleLevel level, const QString& message);
  void clearConsole() { console.set({}); }
  void addResource(ResourceEntry entry);
  void reportResource(const QString& url, std::optional<QString> error, std::optional<int> status);
  void clearResources() { resources.set({}); }

  // The view's events.
  void startedLoading(const std::optional<QString>& url);
  void finishedLoading(const std::optional<QString>& url);
  void failed(const QString& description);
  // An element picked in the page: its details as the inspector script reports them (JSON text).
  void elementPicked(const QString& payload);

  QCoro::Task<void> startPicking();
  QCoro::Task<void> stopPicking();

  QCoro::Task<void> setColorScheme(WebColorScheme scheme);
  QCoro::Task<void> setAppDark(bool dark);

  QCoro::Task<QMap<QString, QString>> storage(WebStorageKind kind);
  QCoro::Task<void> setStorage(WebStorageKind kind, QString key, QString value);
  QCoro::Task<void> removeStorage(WebStorageKind kind, QString key);
  QCoro::Task<void> clearStorage(WebStorageKind kind);

 private:
  QCoro::Task<void> run(QString script);

  QString id_;
  WebPageEngine* engine_ = nullptr;
  Clock* clock_ = &Clock::system();
  std::unique_ptr<WebInspector> inspector_;
  Lifetime life_;
};

// The host of an address when it parses with one; else the text itself.
QString hostOf(const QString& text);
// A curl command line that a POSIX shell reads back to the same URL.
QString curlFor(const QString& url);
// A fetch() call that a script console runs as one call of that URL: the address stays inside
// its string whatever it holds (a page names its own resources, backslashes and quotes included).
QString fetchFor(const QString& url);
// The self-running script that renders the page in "dark" or "light" and tells the page's
// colour-scheme media queries when that changes.
QString colorSchemeScript(bool dark);

}  // namespace quorindal
