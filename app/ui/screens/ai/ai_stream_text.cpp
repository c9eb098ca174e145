#include "ui/screens/ai/ai_stream_text.h"

#include "ui/util/discard_widget.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace quorindal {
namespace {

// A piece remembers its height for the last few widths. A selectable label lays out its whole
// text again at every height question, and a layout pass of the thread asks every piece several
// times (size hint, minimum, height for width): without this, each pass cost the length of the
// whole answer instead of that of its last piece.
class StreamPiece : public QLabel {
 public:
  using QLabel::QLabel;

  void setPieceText(const QString& text) {
    if (text == QLabel::text()) return;
    forget();
    setText(text);
  }

  // A word-wrapped label answers its size hints by laying its text out at three more widths (a
  // guessed one, an unbounded one, the narrowest): a fast answer paid them all at every growth.
  // Here the hint is as wide as a short text's longest line (a bubble hugs its words) and a few
  // words per line for a long one, and the narrowest is one character.
  QSize sizeHint() const override {
    const QMargins margins = contentsMargins();
    int width = fontMetrics().averageCharWidth() * kHintChars;
    if (text().size() <= kHintChars) {
      int longest = 0;
      for (const QString& line : text().split(QLatin1Char('\n')))
        longest = std::max(longest, fontMetrics().horizontalAdvance(line));
      width = std::min(width, longest + margins.left() + margins.right());
    }
    return {width, heightForWidth(width)};
  }
  QSize minimumSizeHint() const override {
    const QMargins margins = contentsMargins();
    return {fontMetrics().averageCharWidth() + margins.left() + margins.right(),
            fontMetrics().lineSpacing() + margins.top() + margins.bottom()};
  }

  int heightForWidth(int width) const override {
    for (const auto& [w, h] : known_)
      if (w == width) return h;
    const int height = QLabel::heightForWidth(width);
    known_[next_] = {width, height};
    next_ = (next_ + 1) % known_.size();
    return height;
  }

 protected:
  void changeEvent(QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::FontChange || type == QEvent::StyleChange || type == QEvent::ContentsRectChange) forget();
    QLabel::changeEvent(event);
  }

 private:
  static constexpr int kHintChars = 80;

  void forget() {
    known_.fill({-1, -1});
    next_ = 0;
  }

  mutable std::array<std::pair<int, int>, 4> known_{{{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}};
  mutable std::size_t next_ = 0;
};

void setPieceText(QLabel* piece, const QString& text) { static_cast<StreamPiece*>(piece)->setPieceText(text); }

// Where the piece that starts at `start` ends when `text` runs past the piece size: after the
// last line break in its second half (the break itself belongs to no piece), else after the
// last blank there, else at the size itself. Returns {end of this piece, start of the next}.
std::pair<qsizetype, qsizetype> cutOf(const QString& text, qsizetype start) {
  const qsizetype limit = start + AiStreamText::kPieceChars;
  const qsizetype half = start + AiStreamText::kPieceChars / 2;
  for (qsizetype i = limit; i > half; --i)
    if (text.at(i) == QLatin1Char('\n')) return {i, i + 1};
  for (qsizetype i = limit; i > half; --i)
    if (text.at(i).isSpace()) return {i + 1, i + 1};
  qsizetype end = limit;
  if (text.at(end).isLowSurrogate()) --end;  // never split a character in two
  return {end, end};
}

}  // namespace

AiStreamText::AiStreamText(QWidget* parent) : QWidget(parent) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  addPiece();
}

QLabel* AiStreamText::addPiece() {
  auto* label = new StreamPiece(this);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setTextInteractionFlags(selectable_ ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
  column_->addWidget(label);
  pieces_.push_back(label);
  return label;
}

void AiStreamText::setSelectable(bool selectable) {
  selectable_ = selectable;
  for (QLabel* label : pieces_)
    label->setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
}

void AiStreamText::setText(const QString& text) {
  if (text.size() >= text_.size() && QStringView(text).left(text_.size()) == text_) {
    if (text.size() == text_.size()) return;
    text_ = text;
    appendTail(lastStart_);
    return;
  }
  text_ = text;
  rebuild();
}

void AiStreamText::rebuild() {
  while (pieces_.size() > 1) {
    discardWidget(pieces_.back());
    pieces_.pop_back();
  }
  lastStart_ = 0;
  appendTail(0);
}

void AiStreamText::appendTail(qsizetype from) {
  // Pieces before the last one are final: the text only grows past them.
  qsizetype start = from;
  while (text_.size() - start > kPieceChars) {
    const auto [end, next] = cutOf(text_, start);
    setPieceText(pieces_.back(), text_.mid(start, end - start));
    addPiece();
    start = next;
  }
  lastStart_ = start;
  setPieceText(pieces_.back(), text_.mid(start));
}

}  // namespace quorindal
