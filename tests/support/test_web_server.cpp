/*
 * Serves pages registered by path over loopback HTTP and records what was requested. One catch-all
 * handler looks each path up when the request arrives, so pages and headers can change while the
 * server runs; it needs a running event loop to answer.
 */
#include "support/test_web_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>

namespace quorindal::test {

TestWebServer::TestWebServer() {
  server_.route("/<arg>", [this](const QUrl&, const QHttpServerRequest& request) {
    const QString path = request.url().path();
    // Counted before the lookup, so requests for missing pages show up as well.
    hits_[path] += 1;
    agents_[path] = request.value("User-Agent");
    const auto found = pages_.constFind(path);
    if (found == pages_.constEnd()) {
      return QHttpServerResponse("text/html", "<html><title>Missing</title>nothing here</html>",
                                 QHttpServerResponder::StatusCode::NotFound);
    }
    QHttpServerResponse response(found->first, found->second);
    for (const auto& [name, value] : headers_.value(path)) response.addHeader(name, value);
    return response;
  });
  // Port 0 lets the system choose a free one, which url() then uses.
  port_ = server_.listen(QHostAddress::LocalHost, 0);
}

TestWebServer::~TestWebServer() = default;

QString TestWebServer::url(const QString& path) const {
  return QStringLiteral("http://127.0.0.1:%1").arg(port_) + path;
}

void TestWebServer::serve(const QString& path, QByteArray body, QByteArray type) {
  pages_.insert(path, {std::move(type), std::move(body)});
}

void TestWebServer::addHeader(const QString& path, QByteArray name, QByteArray value) {
  // Appends, so a name given twice is sent twice; the order relative to serve() does not matter.
  headers_[path].append({std::move(name), std::move(value)});
}

}  // namespace quorindal::test
