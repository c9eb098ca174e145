#include "ui/screens/settings/settings_row.h"

#include "ui/screens/settings/settings_choices.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_text.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace quorindal {
namespace {

constexpr int kLabelRoom = 200;  // what a wider control leaves its label

}  // namespace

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
    control_->setFixedWidth(sideWidth());
  }
}

// Two long choices ("Keep the session", "Terminate the session") would be cut at 240.
int SettingsRow::sideWidth() const {
  return std::clamp(control_->sizeHint().width(), kSettingsRowControlWidth,
                    std::max(kSettingsRowControlWidth, width() - kLabelRoom));
}

// The control's words change with the language and its state: its width follows them.
bool SettingsRow::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest && !stacked_ && control_->width() != sideWidth()) {
    control_->setFixedWidth(sideWidth());
  }
  return QWidget::event(event);
}

void SettingsRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (settingsRowStacks(width()) != stacked_ || (!stacked_ && control_->width() != sideWidth())) {
    arrange(settingsRowStacks(width()));
  }
}

void SettingsRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(QRect(0, height() - 1, width(), 1), Vo::of(this).colors.line);
}

}  // namespace quorindal
