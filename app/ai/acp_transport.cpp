#include "ai/acp_transport.h"

namespace quorindal {

void AcpTransport::receive(const QByteArray& bytes) {
  if (outputEnded_) return;
  QStringList lines;
  try {
    lines = splitter_.feed(bytes);
  } catch (const acp_wire::LineSplitter::ReadError& error) {
    failOutput(error.message);
    return;
  }
  for (const QString& text : lines) {
    if (outputEnded_) return;  // a listener closed us meanwhile
    Q_EMIT line(text);
  }
}

void AcpTransport::endOutput() {
  if (outputEnded_) return;
  std::optional<QString> last;
  try {
    last = splitter_.finish();
  } catch (const acp_wire::LineSplitter::ReadError& error) {
    failOutput(error.message);
    return;
  }
  if (last) Q_EMIT line(*last);
  if (outputEnded_) return;
  outputEnded_ = true;
  Q_EMIT ended(std::nullopt);
}

void AcpTransport::failOutput(const QString& error) {
  outputEnded_ = true;
  Q_EMIT ended(error);
}

void AcpTransport::endProcess(std::optional<int> exitStatus) {
  if (processEnded_) return;
  processEnded_ = true;
  status_ = exitStatus;
  Q_EMIT finished(exitStatus);
}

}  // namespace quorindal
