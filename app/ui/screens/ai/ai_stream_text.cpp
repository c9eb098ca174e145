#include "ui/screens/ai/ai_stream_text.h"

#include "ui/screens/ai/height_at_own_width.h"
#include "ui/util/discard_widget.h"

#include <QAbstractTextDocumentLayout>
#include <QEnterEvent>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace quorindal {
namespace {

// A piece remembers its height for the last few widths. A selectable label lays out its whole
// text again at every height question, and a layout pass of the thread asks every piece several
// times (size hint, minimum, height for width): without this, each pass cost the length of the
// whole answer instead of that of its last piece.
//
// A selectable label also lays its text out four times at each change (text, frame, unbounded
// width, width) and again to paint. Until the pointer first comes over it, which comes before
// any selection, a piece shows its text through a document of its own instead: laid out once
// per text and once per new width, with the label's margins and wrapping, so that the heights
// are the same in both modes and nothing moves when it turns selectable.
class StreamPiece : public QLabel {
 public:
  explicit StreamPiece(QWidget* parent) : QLabel(parent) {
    setTextInteractionFlags(Qt::NoTextInteraction);
    plain_.setDocumentMargin(0);  // as the label's own
    QTextOption option = plain_.defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    plain_.setDefaultTextOption(option);
    plain_.setUndoRedoEnabled(false);
    plain_.setDefaultFont(font());
  }

  void setSelectableOnPointing(bool selectable) {
    selectableOnPointing_ = selectable;
    if (!selectable && selectable_) {
      selectable_ = false;
      forget();
      setTextInteractionFlags(Qt::NoTextInteraction);
      plain_.setPlainText(text());
      update();
    }
  }

  void setPieceText(const QString& text) {
    const QString& shown = QLabel::text();
    if (text == shown) return;
    forget();
    if (!selectable_) {
      if (!shown.isEmpty() && text.startsWith(shown)) {
        // Only the paragraph that grows is laid out again, not the whole piece.
        QTextCursor end(&plain_);
        end.movePosition(QTextCursor::End);
        end.insertText(QStringView(text).mid(shown.size()).toString());
      } else {
        plain_.setPlainText(text);
      }
    }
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
      return {width, heightForWidth(width)};
    }
    // A long piece fills the width it is given: its height there is the one the layout and the
    // painting ask for anyway, while one at the hint's width would lay the text out once more
    // at every growth, and again for the next paint. A new piece is given its block's width.
    const QWidget* block = parentWidget();
    const int given = this->width() > 0 ? this->width() : block && block->width() > 0 ? block->width() : width;
    return {width, heightForWidth(given)};
  }
  QSize minimumSizeHint() const override {
    const QMargins margins = contentsMargins();
    return {fontMetrics().averageCharWidth() + margins.left() + margins.right(),
            fontMetrics().lineSpacing() + margins.top() + margins.bottom()};
  }

  int heightForWidth(int width) const override {
    for (const auto& [w, h] : known_)
      if (w == width) return h;
    const int height = selectable_ ? QLabel::heightForWidth(width) : plainHeightForWidth(width);
    known_[next_] = {width, height};
    next_ = (next_ + 1) % known_.size();
    return height;
  }

 protected:
  void enterEvent(QEnterEvent* event) override {
    becomeSelectable();
    QLabel::enterEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    becomeSelectable();  // a press that came with no pointer first, say from a touch
    QLabel::mousePressEvent(event);
  }

  void paintEvent(QPaintEvent* event) override {
    if (selectable_) {
      QLabel::paintEvent(event);
      return;
    }
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    const QRect area = contentsRect();
    layOutAt(area.width());
    painter.translate(area.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, context.palette.color(foregroundRole()));
    context.clip = QRectF(QPointF(0, 0), area.size());
    painter.setClipRect(context.clip);
    plain_.documentLayout()->draw(&painter, context);
  }

  void changeEvent(QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::FontChange) plain_.setDefaultFont(font());
    if (type == QEvent::FontChange || type == QEvent::StyleChange || type == QEvent::ContentsRectChange) forget();
    QLabel::changeEvent(event);
  }

 private:
  static constexpr int kHintChars = 80;

  int plainHeightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    layOutAt(std::max(0, width - margins.left() - margins.right()));
    return plain_.size().toSize().height() + margins.top() + margins.bottom();
  }

  // Setting a document's width lays it all out again, even at the width it has.
  void layOutAt(int textWidth) const {
    if (plain_.textWidth() != qreal(textWidth)) plain_.setTextWidth(textWidth);
  }

  void becomeSelectable() {
    if (selectable_ || !selectableOnPointing_) return;
    selectable_ = true;
    forget();
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    plain_.clear();
  }

  void forget() {
    known_.fill({-1, -1});
    next_ = 0;
  }

  mutable QTextDocument plain_;
  mutable std::array<std::pair<int, int>, 4> known_{{{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}};
  mutable std::size_t next_ = 0;
  bool selectableOnPointing_ = true;
  bool selectable_ = false;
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
  for (qsizetype i = limit - 1; i > half; --i)
    if (text.at(i).isSpace()) return {i + 1, i + 1};
  qsizetype end = limit;
  if (text.at(end).isLowSurrogate()) --end;  // never split a character in two
  return {end, end};
}

}  // namespace

QSize AiStreamText::sizeHint() const { return hintAtOwnWidth(this); }

AiStreamText::AiStreamText(QWidget* parent) : QWidget(parent) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  moreLater_ = new QTimer(this);
  moreLater_->setSingleShot(true);
  moreLater_->setInterval(0);
  connect(moreLater_, &QTimer::timeout, this, [this] {
    showMore();
    Q_EMIT grew();
  });
  addPiece();
}

QLabel* AiStreamText::addPiece() {
  if (pieces_.size() % kBlockPieces == 0) {
    auto* block = new HeightAtOwnWidth(this);
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(0);
    column_->addWidget(block);
    // Shown now, while empty, like the piece below: a layout shows a widget added to a shown
    // parent only on the next turn, which then laid out and painted the whole piece once more.
    block->setVisible(true);
    blocks_.push_back(block);
  }
  QWidget* block = blocks_.back();
  auto* label = new StreamPiece(block);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setSelectableOnPointing(selectable_);
  block->layout()->addWidget(label);
  label->setVisible(true);
  pieces_.push_back(label);
  return label;
}

void AiStreamText::dropPiecesAfterTheFirst() {
  while (pieces_.size() > 1) {
    discardWidget(pieces_.back());
    pieces_.pop_back();
  }
  while (blocks_.size() > 1) {
    discardWidget(blocks_.back());
    blocks_.pop_back();
  }
}

void AiStreamText::setSelectable(bool selectable) {
  selectable_ = selectable;
  for (QLabel* label : pieces_) static_cast<StreamPiece*>(label)->setSelectableOnPointing(selectable);
}

void AiStreamText::setText(const QString& text) {
  if (text.size() >= text_.size() && QStringView(text).left(text_.size()) == text_) {
    if (text.size() == text_.size()) return;
    text_ = text;
    if (!moreLater_->isActive()) showMore();
    return;
  }
  text_ = text;
  dropPiecesAfterTheFirst();
  lastStart_ = 0;
  shown_ = 0;
  showMore();
}

void AiStreamText::showMore() {
  qsizetype end = std::min(text_.size(), shown_ + kIntakeChars);
  if (end < text_.size() && text_.at(end).isLowSurrogate()) --end;  // never split a character in two
  // Pieces before the last one are final: the text only grows past them.
  qsizetype start = lastStart_;
  while (end - start > kPieceChars) {
    const auto [pieceEnd, next] = cutOf(text_, start);
    setPieceText(pieces_.back(), text_.mid(start, pieceEnd - start));
    addPiece();
    start = next;
  }
  lastStart_ = start;
  setPieceText(pieces_.back(), text_.mid(start, end - start));
  shown_ = end;
  if (shown_ == text_.size() || moreLater_->isActive()) return;
  moreLater_->start();
}

}  // namespace quorindal
