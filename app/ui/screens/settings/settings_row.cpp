#include "ui/screens/settings/settings_row.h"

#include "ui/screens/settings/settings_choices.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_text.h"

#include <QBoxLayout>
#include <QPainter>

namespace quorindal {

SettingsRow::SettingsRow(QWidget* control, QWidget* parent) : QWidget(parent), control_(control) {
  label_ = new VoText({}, [](const Vo& vo) { return vo.type.ui(vo.touch() ? 15 : 13); });
  voWrapping(label_);
  layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
  layout_->setContentsMargins(0, 8, 0, 9);
  layout_->addWidget(label_, 1);
  layout_->addWidget(control_);
  arrange(false);
}

void SettingsRow::setLabel(const QString& label) { label_->setText(label); }

QString SettingsRow::label() const { return label_->text(); }

void SettingsRow::arrange(bool stacked) {
  stacked_ = stacked;
  layout_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  layout_->setSpacing(8);
  layout_->setAlignment(label_, stacked ? Qt::Alignment() : Qt::AlignVCenter);
  if (stacked) {
    control_->setMinimumWidth(0);
    control_->setMaximumWidth(QWIDGETSIZE_MAX);
  } else {
    control_->setFixedWidth(kSettingsRowControlWidth);
  }
}

void SettingsRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (settingsRowStacks(width()) != stacked_) arrange(settingsRowStacks(width()));
}

void SettingsRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(QRect(0, height() - 1, width(), 1), Vo::of(this).colors.line);
}

}  // namespace quorindal
