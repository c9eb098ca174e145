#pragma once

#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QString>

namespace quorindal::test {

// A small web server on 127.0.0.1 for the browser's tests: serves the pages it is given by
// path (anything else is a 404), and records each path's hits and last User-Agent header.
class TestWebServer {
 public:
  TestWebServer();
  ~TestWebServer();

  quint16 port() const { return port_; }
  // "http://127.0.0.1:<port>" + path.
  QString url(const QString& path) const;

  void serve(const QString& path, QByteArray body, QByteArray type = "text/html; charset=utf-8");
  // A header the answer for `path` carries ("Set-Cookie", for one).
  void addHeader(const QString& path, QByteArray name, QByteArray value);
  int hits(const QString& path) const { return hits_.value(path); }
  QByteArray agentOf(const QString& path) const { return agents_.value(path); }

 private:
  QHttpServer server_;
  quint16 port_ = 0;
  QHash<QString, std::pair<QByteArray, QByteArray>> pages_;
  QHash<QString, QList<std::pair<QByteArray, QByteArray>>> headers_;
  QHash<QString, int> hits_;
  QHash<QString, QByteArray> agents_;
};

}  // namespace quorindal::test
