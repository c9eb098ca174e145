/*
 * Carries calls over to the session on its I/O thread: both methods wrap their work in a closure
 * for onSession(), and a null session becomes a failure the caller sees.
 */
#include "ssh/files/sftp/sftp_channel.h"

#include "ssh/transport/ssh_channel_exception.h"

#include <QCoroFuture>
#include <QPromise>

namespace quorindal {
namespace {

std::exception_ptr channelGone() {
  return std::make_exception_ptr(SshChannelException(QStringLiteral("the SFTP channel is closed")));
}

}  // namespace

QCoro::Task<SftpReply> SftpChannel::call(quint8 type, QByteArray fields) {
  // Shared because the reply and the failure callback both hold it, and std::function needs
  // copyable captures. Only one of them finishes it, as the session forgets a request before
  // answering it.
  auto promise = std::make_shared<QPromise<SftpReply>>();
  QFuture<SftpReply> future = promise->future();
  promise->start();
  auto fail = [promise](std::exception_ptr why) {
    promise->setException(why);
    promise->finish();
  };
  onSession([promise, fail, type, fields](SftpSession* session) {
    if (!session) {
      fail(channelGone());
      return;
    }
    session->request(
        type, fields,
        [promise](const SftpReply& reply) {
          promise->addResult(reply);
          promise->finish();
        },
        fail);
  });
  co_return co_await future;
}

void SftpChannel::start(std::shared_ptr<SftpJob> job) {
  onSession([job](SftpSession* session) {
    if (session) {
      session->addJob(job);
    } else {
      job->abandon(channelGone());
    }
  });
}

}  // namespace quorindal
