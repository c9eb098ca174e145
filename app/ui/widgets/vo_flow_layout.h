#pragma once

#include <QLayout>
#include <QList>

namespace quorindal {

// A row that wraps onto further runs when its items do not fit, aligned to the start or
// the end, with one spacing between items and between runs, inside the contents margins.
class VoFlowLayout : public QLayout {
  Q_OBJECT

 public:
  explicit VoFlowLayout(QWidget* parent = nullptr, int spacing = 8, Qt::Alignment alignment = Qt::AlignLeft);
  ~VoFlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;

 private:
  int arrange(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> items_;
  int gap_;
  Qt::Alignment alignment_;
};

}  // namespace quorindal
