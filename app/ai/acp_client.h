#pragma once

// Drives one AI coding agent over the Agent Client Protocol (version 1): opens the
// conversation, sends prompts, cancels a turn, publishes the agent's updates and answers the
// agent's requests (permission through the handler; files are not offered).
//
// Calling order: construct, connect to `updated`, initialize(), newSession(), then prompt()
// one at a time (cancel() while one runs), and close(). UI thread only.

#include "ai/acp_types.h"
#include "core/json.h"
#include "core/lifetime.h"

#include <QCoroTask>
#include <QObject>
#include <QPromise>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace quorindal {

class AcpTransport;

// What the client asks of its owner (the chat).
class AcpClientHandler {
 public:
  virtual ~AcpClientHandler() = default;
  // The chosen option's id, or none when the question is withdrawn.
  virtual QCoro::Task<std::optional<QString>> requestPermission(AcpPermissionRequest request) = 0;
  // Files are not offered: both fail with -32601 "not offered".
  virtual QCoro::Task<QString> readTextFile(QString sessionId, QString path, std::optional<qint64> line,
                                            std::optional<qint64> limit);
  virtual QCoro::Task<void> writeTextFile(QString sessionId, QString path, QString content);
};

class AcpClient : public QObject {
  Q_OBJECT
 public:
  static constexpr int kProtocolVersion = 1;

  // The transport is shared with whoever started it; the handler must outlive the client.
  AcpClient(std::shared_ptr<AcpTransport> transport, AcpClientHandler& handler, QObject* parent = nullptr);
  ~AcpClient() override;

  QCoro::Task<void> initialize();
  QCoro::Task<QString> newSession(QString cwd);
  QCoro::Task<AcpStopReason> prompt(QString sessionId, QString text);
  void cancel(const QString& sessionId);
  // Closes the client (pending requests fail with "agent closed"), then the transport.
  QCoro::Task<void> close();

  const std::optional<QString>& agentName() const { return agentName_; }
  bool isClosed() const { return closed_; }

 Q_SIGNALS:
  void updated(const quorindal::AcpUpdate& update);
  // The updates stream ended: the client closed.
  void updatesEnded();

 private:
  struct Answer {
    std::optional<Json> result;
    std::optional<AcpException> error;
  };

  QCoro::Task<Json> request(const char* method, Json params);
  void reply(const Json& id, const Answer& answer);
  void onLine(const QString& line);
  void onNotification(const QString& method, const Json& params);
  QCoro::Task<void> answer(Json id, QString method, Json params);
  QCoro::Task<Answer> handle(QString method, Json params);
  void onClosed();

  std::shared_ptr<AcpTransport> transport_;
  AcpClientHandler& handler_;
  std::map<qint64, std::shared_ptr<QPromise<Answer>>> pending_;
  qint64 nextId_ = 1;
  bool closed_ = false;
  std::optional<QString> agentName_;
  Lifetime life_;
};

}  // namespace quorindal
