#pragma once

// Keeps a scroll area's place while its page is laid out anew (a resize that wraps the text and
// reflows the rows): the row that stood at the top of the view stands there again. Left alone,
// the scroll bar keeps only its pixel offset, which then points into other rows, and is cut to
// a shorter page on the way and stays cut when the page grows back. The place may be shared by
// pages of the same rows (one screen made again for another layout of the window): the one
// shown takes up where the other was left.

#include <QObject>
#include <QPointer>

#include <memory>

class QScrollArea;
class QWidget;

namespace quorindal {

class ScrollPlace : public QObject {
 public:
  // Where the view's top is, by the rows of the page's column.
  struct Place {
    int row = -1;     // its index among the column's layout items; -1: the page's top
    int above = 0;    // how far the view's top is above the row, in pixels
    double into = 0;  // how far the view's top is down the row, in parts of its height
  };

  // `column` lays out, inside the area's page, the rows a place is kept by.
  ScrollPlace(QScrollArea* area, QWidget* column, std::shared_ptr<Place> place);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void remember();
  void restore();
  QWidget* rowAt(int index) const;
  void watchAnchor();
  int topOf(const QWidget* row) const;

  QScrollArea* area_;
  QPointer<QWidget> column_;
  std::shared_ptr<Place> place_;
  QPointer<QWidget> anchor_;  // the row of the place, watched for moves
  bool restoring_ = false;
};

}  // namespace quorindal
