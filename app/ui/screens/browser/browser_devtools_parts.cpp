/*
 * Lays out the tool row shared by the views and copies text with a toast. The row is a scrolling
 * strip for the leading controls and the filter, followed by the trailing controls, which stay in
 * place.
 */
#include "ui/screens/browser/browser_devtools_parts.h"

#include "l10n/app_localizations.h"
#include "ui/screens/browser/browser_devtools_texts.h"
#include "ui/screens/browser/browser_metrics.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_clipboard.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>

namespace quorindal {

// Adding the widgets to the layouts reparents them: the leading ones to the strip, the trailing
// ones to the bar, which then delete them. filterWidth counts only when onFilter is set.
DevToolsToolBar::DevToolsToolBar(QList<QWidget*> leading, std::function<void(const QString&)> onFilter, int filterWidth,
                                 QList<QWidget*> trailing, QWidget* parent)
    : QWidget(parent) {
  setFixedHeight(browser::kToolRowHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(browser::kBarSide, 0, browser::kBarSide, 0);
  row->setSpacing(browser::kBarGap);
  // The leading part scrolls sideways rather than squeeze its controls.
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Lets the strip grow to the viewport's width, so the stretch at its end keeps the controls to
  // the left.
  scroll->setWidgetResizable(true);
  scroll->viewport()->setAutoFillBackground(false);
  auto* strip = new QWidget(scroll);
  strip->setAutoFillBackground(false);
  auto* left = new QHBoxLayout(strip);
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(browser::kBarGap);
  for (QWidget* w : leading) left->addWidget(w);
  // Without a callback there is no field, and filter() returns null.
  if (onFilter) {
    VoTextFieldOptions options;
    options.dense = true;
    options.hint = AppLocalizations::of(this).text(devtools_texts::filter);
    options.onChanged = std::move(onFilter);
    filter_ = new VoTextField(options, strip);
    filter_->setObjectName(QStringLiteral("devtools-filter"));
    filter_->setFixedWidth(filterWidth);
    left->addWidget(filter_);
  }
  left->addStretch(1);
  scroll->setWidget(strip);
  // One pixel short of the row, so that the scroll area does not cover the line painted along the
  // bottom.
  scroll->setFixedHeight(browser::kToolRowHeight - 1);
  row->addWidget(scroll, 1);
  row->addSpacing(browser::kBarSide);
  for (QWidget* w : trailing) row->addWidget(w);
  voWatch(this, [this] { update(); });
}

void DevToolsToolBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(QRect(0, height() - 1, width(), 1), Vo::of(this).colors.line);
}

void devToolsCopy(QWidget* context, const QString& text) {
  voCopyText(text);
  // The copy is already done by now; a null or hidden context only costs the toast.
  if (context && context->isVisible())
    VoToasts::show(context, AppLocalizations::of(context).text(devtools_texts::copied));
}

}  // namespace quorindal
