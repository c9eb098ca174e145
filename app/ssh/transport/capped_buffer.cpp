/*
 * Appends chunks up to the limit, cuts the one that crosses it and records that bytes were
 * dropped.
 */
#include "ssh/transport/capped_buffer.h"

namespace quorindal {

void CappedBuffer::add(const QByteArray& chunk) {
  // Without this, an empty chunk would mark an exactly full buffer as truncated although nothing
  // was lost.
  if (chunk.isEmpty()) return;
  const qsizetype room = limit_ - bytes_.size();
  if (room <= 0) {
    truncated_ = true;
  } else if (chunk.size() > room) {
    bytes_.append(chunk.first(room));
    truncated_ = true;
  } else {
    bytes_.append(chunk);
  }
}

}  // namespace quorindal
