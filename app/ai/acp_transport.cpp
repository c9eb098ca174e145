/*
 * Turns chunks of an agent's output into line signals, a slice at a time, and announces the ends
 * after them. receive(), endOutput() and endProcess() record what came and call drain(), which has
 * splitMore() cut further bytes whenever no line is queued. When a slice is used up, a
 * zero-interval timer calls drain() again.
 */
#include "ai/acp_transport.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace quorindal {

AcpTransport::AcpTransport(QObject* parent) : QObject(parent) {
  drainLater_.setSingleShot(true);
  drainLater_.setInterval(0);
  connect(&drainLater_, &QTimer::timeout, this, &AcpTransport::drain);
}

void AcpTransport::receive(const QByteArray& bytes) {
  if (outputEnd_ || unsplitEnds_) return;
  if (!bytes.isEmpty()) unsplit_.push_back(bytes);
  drain();
}

void AcpTransport::endOutput() {
  if (outputEnd_ || unsplitEnds_) return;
  unsplitEnds_ = true;
  drain();
}

void AcpTransport::endOutputWith(std::optional<QString> error) {
  outputEnd_ = std::move(error);
  unsplit_.clear();
  unsplitFrom_ = 0;
}

bool AcpTransport::splitMore() {
  if (outputEnd_) return false;
  try {
    if (!unsplit_.empty()) {
      const QByteArray& read = unsplit_.front();
      const qsizetype size = std::min(kSplitBytes, read.size() - unsplitFrom_);
      // fromRawData() does not copy: the chunk must stay in the queue until feed() has returned.
      const QStringList lines = splitter_.feed(QByteArray::fromRawData(read.constData() + unsplitFrom_, size));
      unsplitFrom_ += size;
      if (unsplitFrom_ == read.size()) {
        unsplit_.pop_front();
        unsplitFrom_ = 0;
      }
      pending_.insert(pending_.end(), lines.begin(), lines.end());
      // Lines cut before the failure are already queued and still go out ahead of the error.
      if (const auto& failure = splitter_.failure()) endOutputWith(failure->message);
      return true;
    }
    if (!unsplitEnds_) return false;
    if (std::optional<QString> last = splitter_.finish()) pending_.push_back(std::move(*last));
    endOutputWith(std::nullopt);
  } catch (const acp_wire::LineSplitter::ReadError& error) {
    endOutputWith(error.message);
  }
  return true;
}

void AcpTransport::endProcess(std::optional<int> exitStatus) {
  if (processEnd_) return;
  processEnd_ = exitStatus;
  drain();
}

void AcpTransport::drain() {
  // The timer will take up the rest; new input must not start an extra slice before it.
  if (drainLater_.isActive()) return;
  QElapsedTimer slice;
  slice.start();
  int given = 0;
  while (!outputEnded_) {
    if (pending_.empty()) {
      if (!splitMore()) break;
      continue;
    }
    // Both limits must be passed: the first 32 lines go out however long they take.
    if (given++ >= kLinesAtOnce && slice.elapsed() >= kSliceMs) {
      drainLater_.start();
      return;
    }
    const QString text = std::move(pending_.front());
    pending_.pop_front();
    Q_EMIT line(text);
  }
  if (outputEnd_ && !outputEnded_) {
    pending_.clear();
    outputEnded_ = true;
    Q_EMIT ended(*outputEnd_);
  }
  if (processEnd_ && !processEnded_) {
    processEnded_ = true;
    status_ = *processEnd_;
    Q_EMIT finished(status_);
  }
}

}  // namespace quorindal
