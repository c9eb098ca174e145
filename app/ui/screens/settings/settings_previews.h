#pragma once

// What a choice looks like before it is made: a few terminal lines in the chosen palette, font
// and size, and specimens of the interface and terminal fonts.

#include <QWidget>

namespace quorindal {

class TerminalPreview : public QWidget {
  Q_OBJECT

 public:
  explicit TerminalPreview(QWidget* parent = nullptr);

  void setLook(const QString& paletteId, const QString& family, double size);
  QString paletteId() const { return paletteId_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont font(int weight = 400) const;

  QString paletteId_ = QStringLiteral("quorindal");
  QString family_ = QStringLiteral("JetBrains Mono");
  double size_ = 13;
};

class FontSpecimen : public QWidget {
  Q_OBJECT

 public:
  FontSpecimen(bool mono, QWidget* parent = nullptr);

  void setLook(const QString& family, bool ligatures);
  // The font the sample is drawn in.
  QFont sampleFont() const;
  QString sample() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool mono_;
  QString family_;
  bool ligatures_ = true;
};

}  // namespace quorindal
