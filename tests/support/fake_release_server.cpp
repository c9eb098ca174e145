#include "support/fake_release_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>

#include <nlohmann/json.hpp>

namespace quorindal::test {

FakeReleaseServer::FakeReleaseServer() {
  server_.route("/v1/app/releases", [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    requests_.append(request.query());
    lastAccept_ = request.value("Accept");
    if (holding_) {
      held_.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
      return;
    }
    respond(responder);
  });
  port_ = server_.listen(QHostAddress::LocalHost, 0);
}

FakeReleaseServer::~FakeReleaseServer() = default;

QString FakeReleaseServer::apiBase() const { return QStringLiteral("http://127.0.0.1:%1/v1").arg(port_); }

void FakeReleaseServer::answer(int status, QByteArray body) {
  status_ = status;
  body_ = std::move(body);
}

void FakeReleaseServer::answerRelease(const QString& latest, const QString& url, const QString& minimum) {
  nlohmann::ordered_json release{{"version", latest.toStdString()}};
  if (!url.isEmpty()) release["url"] = url.toStdString();
  nlohmann::ordered_json reply{{"latest", release}};
  if (!minimum.isEmpty()) reply["minimum_supported"] = minimum.toStdString();
  answer(200, QByteArray::fromStdString(reply.dump()));
}

void FakeReleaseServer::hold() { holding_ = true; }

void FakeReleaseServer::release() {
  holding_ = false;
  for (const auto& responder : held_) respond(*responder);
  held_.clear();
}

void FakeReleaseServer::respond(QHttpServerResponder& responder) {
  responder.write(body_, "application/json", QHttpServerResponder::StatusCode(status_));
}

}  // namespace quorindal::test
