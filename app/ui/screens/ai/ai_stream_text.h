#pragma once

// A long, growing text shown as a column of short word-wrapped labels. An agent's answer grows
// by a few characters at a time up to hundreds of kilobytes; one label would lay out and paint
// the whole text again at every growth, while here only the last piece is laid out again and
// the pieces above keep their cached heights. A piece ends at a line break where it can, else
// after a blank; selection works within one piece. Pieces sit in blocks of a few: a layout pass
// then visits the finished blocks as one item each, whose heights are known, instead of every
// piece of an answer that may hold hundreds.

#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace quorindal {

class AiStreamText : public QWidget {
  Q_OBJECT
 public:
  // A piece is cut once it is longer than this; sized so that laying out one piece stays far
  // below a frame.
  static constexpr qsizetype kPieceChars = 2048;
  // Pieces per block.
  static constexpr std::size_t kBlockPieces = 16;

  explicit AiStreamText(QWidget* parent = nullptr);

  // Shows `text`: when it extends the text shown, only the new end is laid out.
  void setText(const QString& text);
  const QString& text() const { return text_; }
  void setSelectable(bool selectable);
  // The labels, top to bottom.
  const std::vector<QLabel*>& pieces() const { return pieces_; }

 private:
  void appendTail(qsizetype from);
  QLabel* addPiece();
  void dropPiecesAfterTheFirst();
  void rebuild();

  QString text_;
  std::vector<QLabel*> pieces_;
  qsizetype lastStart_ = 0;  // where the last piece begins in text_
  bool selectable_ = true;
  QVBoxLayout* column_;
  std::vector<QWidget*> blocks_;
};

}  // namespace quorindal
