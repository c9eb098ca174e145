#pragma once

// A labelled row of the settings page: label and control side by side from 420 wide (the
// control 240 wide, or as wide as its words need while the label keeps 200), else the label above a
// full-width control.

#include <QWidget>

class QBoxLayout;

namespace quorindal {

class VoText;

class SettingsRow : public QWidget {
  Q_OBJECT

 public:
  SettingsRow(QWidget* control, QWidget* parent = nullptr);

  void setLabel(const QString& label);
  QString label() const;
  bool isStacked() const { return stacked_; }
  QWidget* control() const { return control_; }

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void arrange(bool stacked);
  int sideWidth() const;

  VoText* label_;
  QWidget* control_;
  QBoxLayout* layout_;
  bool stacked_ = false;
};

}  // namespace quorindal
