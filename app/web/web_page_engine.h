#pragma once

// One browser tab's small records and its handle on the live web view.

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace quorindal {

enum class ConsoleLevel { error, warn, debug, info, log, input, result };

struct ConsoleEntry {
  ConsoleLevel level = ConsoleLevel::log;
  QString message;
  bool operator==(const ConsoleEntry&) const = default;
};

struct ResourceEntry {
  QString url;
  QString type = QStringLiteral("other");
  QDateTime at;
  std::optional<double> duration;
  std::optional<int> status;
  std::optional<QString> error;
  bool operator==(const ResourceEntry&) const = default;
};

// `automatic` follows the application's theme.
enum class WebColorScheme { automatic, light, dark };

enum class WebStorageKind { local, session };

struct WebCookie {
  QString name;
  QString value;
  std::optional<QString> domain;
  std::optional<QString> path;
  std::optional<QDateTime> expires;
  bool secure = false;
  bool httpOnly = false;
};

// What a page asks of its live view. A call whose view goes (or whose render process ends)
// before it answers completes with none.
class WebPageEngine {
 public:
  virtual ~WebPageEngine() = default;

  virtual void load(const QString& url) = 0;
  virtual void goBack() = 0;
  virtual void goForward() = 0;
  virtual void reload() = 0;
  virtual void stop() = 0;
  virtual QCoro::Task<std::optional<QString>> html() = 0;
  // The script's value as text: a text as it is, anything else as JSON; none for no value.
  virtual QCoro::Task<std::optional<QString>> evaluate(QString script) = 0;
  virtual QCoro::Task<QList<WebCookie>> cookies(QString url) = 0;
  virtual void setCookie(const QString& url, const QString& name, const QString& value) = 0;
  virtual void deleteCookie(const QString& url, const QString& name) = 0;
  virtual void clearCookies(const QString& url) = 0;
  virtual void clearCache() = 0;
  virtual void find(const QString& text) = 0;
  virtual void clearFind() = 0;
  virtual QCoro::Task<void> setColorScheme(bool dark) = 0;
  // None: the engine's own agent again.
  virtual void setUserAgent(const std::optional<QString>& agent) = 0;
  // Multiplies the root element's zoom; 0 puts it back to 1.
  virtual QCoro::Task<void> zoomBy(double factor) = 0;
};

}  // namespace quorindal
