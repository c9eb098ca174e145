#pragma once

// A long, growing text shown as a column of short word-wrapped labels. An agent's answer grows
// by a few characters at a time up to hundreds of kilobytes; one label would lay out and paint
// the whole text again at every growth, while here only the last piece is laid out again and
// the pieces above keep their cached heights. A piece ends at a line break where it can, else
// after a blank; selection works within one piece. Pieces sit in blocks of a few: a layout pass
// then visits the finished blocks as one item each, whose heights are known, instead of every
// piece of an answer that may hold hundreds. A turn of the event loop lays out a bounded amount
// of new text: the rest follows on the next turns, so that a flood of words, or a long answer
// shown at once, never holds the window longer than a frame.

#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QTimer;
class QVBoxLayout;

namespace quorindal {

class AiStreamText : public QWidget {
  Q_OBJECT
 public:
  // A piece is cut once it is longer than this; sized so that laying out one piece stays far
  // below a frame.
  static constexpr qsizetype kPieceChars = 1024;
  // New characters laid out per turn of the event loop.
  static constexpr qsizetype kIntakeChars = 1024;
  // Pieces per block.
  static constexpr std::size_t kBlockPieces = 16;

  explicit AiStreamText(QWidget* parent = nullptr);
  QSize sizeHint() const override;

  // Shows `text`: when it extends the text shown, only the new end is laid out.
  void setText(const QString& text);
  const QString& text() const { return text_; }
  // Whether all of text() is in the pieces; until then, the rest comes on the next turns.
  bool caughtUp() const { return shown_ == text_.size(); }
  void setSelectable(bool selectable);
  // The labels, top to bottom.
  const std::vector<QLabel*>& pieces() const { return pieces_; }

 Q_SIGNALS:
  // More of the text was laid out on a later turn than the one that set it.
  void grew();

 private:
  void showMore();
  QLabel* addPiece();
  void dropPiecesAfterTheFirst();

  QString text_;
  std::vector<QLabel*> pieces_;
  qsizetype lastStart_ = 0;  // where the last piece begins in text_
  qsizetype shown_ = 0;      // how much of text_ the pieces hold
  // The next turn's intake, on a timer rather than a posted call so that the window's other
  // timers take turns with it.
  QTimer* moreLater_;
  bool selectable_ = true;
  QVBoxLayout* column_;
  std::vector<QWidget*> blocks_;
};

}  // namespace quorindal
