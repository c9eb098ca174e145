#pragma once

#include <QByteArray>
#include <QHttpServer>
#include <QList>
#include <QUrlQuery>

#include <memory>
#include <vector>

class QHttpServerResponder;

namespace quorindal::test {

// The account server's release check on 127.0.0.1: answers GET /v1/app/releases with the
// status and body it is given, records every request, and can hold answers until released.
class FakeReleaseServer {
 public:
  FakeReleaseServer();
  ~FakeReleaseServer();

  // "http://127.0.0.1:<port>/v1".
  QString apiBase() const;

  void answer(int status, QByteArray body);
  // A 200 answer with {"latest": {"version": latest, "url": url}, "minimum_supported": minimum}
  // (members left out when empty).
  void answerRelease(const QString& latest, const QString& url = {}, const QString& minimum = {});

  // While holding, requests wait; release() answers them with the current answer.
  void hold();
  void release();

  int requestCount() const { return int(requests_.size()); }
  const QList<QUrlQuery>& requests() const { return requests_; }
  QByteArray lastAcceptHeader() const { return lastAccept_; }

 private:
  void respond(QHttpServerResponder& responder);

  QHttpServer server_;
  quint16 port_ = 0;
  int status_ = 200;
  QByteArray body_ = "{}";
  bool holding_ = false;
  std::vector<std::unique_ptr<QHttpServerResponder>> held_;
  QList<QUrlQuery> requests_;
  QByteArray lastAccept_;
};

}  // namespace quorindal::test
