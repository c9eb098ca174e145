#include "ai/acp_transport.h"

#include <QElapsedTimer>
#include <QTimer>

namespace quorindal {

void AcpTransport::receive(const QByteArray& bytes) {
  if (outputEnd_) return;
  QStringList lines;
  try {
    lines = splitter_.feed(bytes);
  } catch (const acp_wire::LineSplitter::ReadError& error) {
    endOutputWith(error.message);
    return;
  }
  pending_.insert(pending_.end(), lines.begin(), lines.end());
  drain();
}

void AcpTransport::endOutput() {
  if (outputEnd_) return;
  std::optional<QString> last;
  try {
    last = splitter_.finish();
  } catch (const acp_wire::LineSplitter::ReadError& error) {
    endOutputWith(error.message);
    return;
  }
  if (last) pending_.push_back(*last);
  endOutputWith(std::nullopt);
}

void AcpTransport::endOutputWith(std::optional<QString> error) {
  outputEnd_ = std::move(error);
  drain();
}

void AcpTransport::endProcess(std::optional<int> exitStatus) {
  if (processEnd_) return;
  processEnd_ = exitStatus;
  drain();
}

void AcpTransport::drain() {
  if (drainScheduled_) return;
  QElapsedTimer slice;
  slice.start();
  int given = 0;
  while (!pending_.empty() && !outputEnded_) {
    if (given++ >= kLinesAtOnce && slice.elapsed() >= kSliceMs) {
      drainScheduled_ = true;
      QTimer::singleShot(0, this, [this] {
        drainScheduled_ = false;
        drain();
      });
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
