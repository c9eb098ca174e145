#pragma once

// A page engine without a browser for the inspector's tests: it records every evaluation and
// answers inspector requests through `reply`; the presence test is answered as the page would
// after the script was evaluated once.

#include "core/json.h"
#include "web/inspector/inspector_script.h"
#include "web/web_page_engine.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace quorindal::test {

class InspectorEngine : public WebPageEngine {
 public:
  void load(const QString&) override {}
  void goBack() override {}
  void goForward() override {}
  void reload() override {}
  void stop() override {}
  QCoro::Task<std::optional<QString>> html() override { co_return std::nullopt; }
  QCoro::Task<std::optional<QString>> evaluate(QString script) override {
    if (script == QLatin1String(kInspectorPresenceTest)) {
      sent << QStringLiteral("presence");
      co_return installed ? QStringLiteral("yes") : QStringLiteral("no");
    }
    if (script == inspectorScript()) {
      sent << QStringLiteral("script");
      installed = true;
      co_return std::nullopt;
    }
    const QString prefix = QStringLiteral("window.__qInspector.call(");
    if (!script.startsWith(prefix)) co_return std::nullopt;
    const Json request = Json::parse(script.mid(prefix.size(), script.size() - prefix.size() - 1).toStdString());
    sent << QString::fromStdString(request.dump());
    co_return reply ? reply(request) : std::optional<QString>();
  }
  QCoro::Task<QList<WebCookie>> cookies(QString) override { co_return QList<WebCookie>{}; }
  void setCookie(const QString&, const QString&, const QString&) override {}
  void deleteCookie(const QString&, const QString&) override {}
  void clearCookies(const QString&) override {}
  void clearCache() override {}
  void find(const QString&) override {}
  void clearFind() override {}
  QCoro::Task<void> setColorScheme(bool) override { co_return; }
  void setUserAgent(const std::optional<QString>&) override {}
  QCoro::Task<void> zoomBy(double) override { co_return; }

  QStringList sent;
  bool installed = false;
  std::function<std::optional<QString>(const Json&)> reply;
};

}  // namespace quorindal::test
