/*
 * Waits on a reply's finished signal, checking first because a signal already emitted would never
 * arrive.
 */
#include "api/reply_done.h"

#include "core/signal_or_gone.h"

namespace quorindal {

QCoro::Task<void> replyDone(QPointer<QNetworkReply> reply) {
  if (!reply || reply->isFinished()) co_return;
  QCoro::Task<bool> finishing = signalOrGone(reply.data(), &QNetworkReply::finished);
  co_await std::move(finishing);
}

}  // namespace quorindal
