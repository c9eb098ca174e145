#pragma once

// A transport the test writes the agent's side of by hand, and a handler that keeps the
// permission questions it was asked for the test to answer.

#include "ai/acp_client.h"
#include "ai/acp_transport.h"

#include <QCoroFuture>
#include <QPromise>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace quorindal::test {

class HandTransport final : public AcpTransport {
 public:
  void send(const QString& line) override { sent.append(line); }
  QCoro::Task<void> close() override {
    ++closes;
    co_return;
  }
  // The agent prints bytes / its output ends / it exits.
  void print(const QByteArray& bytes) { receive(bytes); }
  void endOfOutput() { endOutput(); }
  void exit(std::optional<int> status) { endProcess(status); }

  // The sent messages, decoded.
  Json sentMessage(qsizetype index) const { return Json::parse(sent.at(index).toStdString()); }

  QStringList sent;
  int closes = 0;
};

class AskedHandler final : public AcpClientHandler {
 public:
  QCoro::Task<std::optional<QString>> requestPermission(AcpPermissionRequest request) override {
    asked.push_back(request);
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    answers.push_back(promise);
    QFuture<std::optional<QString>> answered = promise->future();
    co_return co_await answered;
  }
  void answer(std::size_t index, std::optional<QString> optionId) {
    answers.at(index)->addResult(std::move(optionId));
    answers.at(index)->finish();
  }

  std::vector<AcpPermissionRequest> asked;
  std::vector<std::shared_ptr<QPromise<std::optional<QString>>>> answers;
};

}  // namespace quorindal::test
