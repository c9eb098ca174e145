/*
 * Keeps the HTML as lines and a search as the indices of the matching lines; current_ is a
 * position in hits_, not a line number, and is -1 without hits.
 */
#include "ui/screens/browser/browser_source_model.h"

namespace quorindal {

QStringList sourceLines(const QString& html) {
  if (html.size() <= kSourceShownChars) return html.split(QLatin1Char('\n'));
  return (html.left(kSourceShownChars) + QStringLiteral("\n\u2026")).split(QLatin1Char('\n'));
}

void SourceModel::setHtml(std::optional<QString> html) {
  html_ = std::move(html);
  lines_ = sourceLines(html_.value_or(QString()));
  // The old hits index the old lines, so the stored search runs again, which also returns to the
  // first hit.
  find(needle_);
}

void SourceModel::find(const QString& text) {
  needle_ = text.trimmed().toLower();
  hits_.clear();
  if (!needle_.isEmpty()) {
    for (int i = 0; i < lines_.size(); ++i) {
      if (lines_[i].contains(needle_, Qt::CaseInsensitive)) hits_.append(i);
    }
  }
  current_ = hits_.isEmpty() ? -1 : 0;
}

void SourceModel::step(int by) {
  const int count = int(hits_.size());
  if (count == 0) return;
  // Adding count keeps a negative remainder in range: with 5 hits, -1 from position 0 gives (-1 +
  // 5) % 5 = 4, the last.
  current_ = ((current_ + by) % count + count) % count;
}

std::optional<int> SourceModel::currentLine() const {
  if (current_ < 0 || current_ >= hits_.size()) return std::nullopt;
  return hits_[current_];
}

bool SourceModel::matches(int line) const {
  return !needle_.isEmpty() && line >= 0 && line < lines_.size() && lines_[line].contains(needle_, Qt::CaseInsensitive);
}

QString SourceModel::counter() const {
  if (current_ < 0) return {};
  return QString::number(current_ + 1) + QLatin1Char('/') + QString::number(hits_.size());
}

}  // namespace quorindal
