/*
 * Builds a word-wrapping label that shows its text literally, markup characters included, and
 * binds its style to the theme.
 */
#include "ui/screens/parc/parc_note.h"

#include "ui/widgets/vo_paint.h"

#include <QLabel>

namespace quorindal {

QLabel* wrappedNote(const QString& text, std::function<VoTextStyle(const Vo&)> style) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  voBindStockText(label, std::move(style));
  return label;
}

}  // namespace quorindal
