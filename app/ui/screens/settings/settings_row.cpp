/*
 * Places a label and a control in one box layout and turns its direction around instead of
 * rebuilding it. resizeEvent() answers changes of the row's width and event() answers changes in
 * the control's wishes; both compare with the current state first and touch the layout only on a
 * difference.
 */
#include "ui/screens/settings/settings_row.h"

#include "ui/screens/settings/settings_choices.h"
#include "ui/screens/settings/settings_metrics.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_text.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace quorindal {
SettingsRow::SettingsRow(QWidget* control, QWidget* parent) : QWidget(parent), control_(control) {
  label_ = new VoText({}, [](const Vo& vo) { return vo.type.ui(vo.type.sizeBase()); });
  voWrapping(label_);
  layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
  layout_->setContentsMargins(0, settings::kRowTop, 0, settings::kRowBottom);
  layout_->addWidget(label_, 1);
  layout_->addWidget(control_);
  arrange(false);
}

void SettingsRow::setLabel(const QString& label) { label_->setText(label); }

QString SettingsRow::label() const { return label_->text(); }

void SettingsRow::arrange(bool stacked) {
  stacked_ = stacked;
  layout_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  layout_->setSpacing(settings::kRowGap);
  layout_->setAlignment(label_, stacked ? Qt::Alignment() : Qt::AlignVCenter);
  if (stacked) {
    // Lifts the limits that setFixedWidth() pinned in the side-by-side layout; without this the
    // stacked control would keep its old width.
    control_->setMinimumWidth(0);
    control_->setMaximumWidth(QWIDGETSIZE_MAX);
  } else {
    control_->setFixedWidth(sideWidth());
  }
}

// Two long choices ("Keep the session", "Terminate the session") would be cut at 240.
int SettingsRow::sideWidth() const {
  // The upper bound never drops below the lower one, as std::clamp requires. A hint of 300 in a
  // row 480 wide gives clamp(300, 240, 280) = 280; in a row 600 wide it stays 300.
  return std::clamp(control_->sizeHint().width(), kSettingsRowControlWidth,
                    std::max(kSettingsRowControlWidth, width() - settings::kRowLabelRoom));
}

// The control's words change with the language and its state: its width follows them.
bool SettingsRow::event(QEvent* event) {
  // Setting the width can itself cause another layout request, so the comparison is what ends the
  // cycle.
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
