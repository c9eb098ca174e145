#pragma once

#include <QCoroTask>
#include <QNetworkReply>
#include <QPointer>

namespace quorindal {

// Resumes once `reply` has finished or is gone (whichever comes first); at once if already so.
QCoro::Task<void> replyDone(QPointer<QNetworkReply> reply);

}  // namespace quorindal
