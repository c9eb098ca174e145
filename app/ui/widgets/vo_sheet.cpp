#include "ui/widgets/vo_sheet.h"

#include "l10n/localization_scope.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_modal_content.h"
#include "ui/widgets/vo_surface.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/widget_texts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorindal {

int voRightSheetWidth(int width, int windowWidth) {
  return std::max(0, std::min(std::max(width, 280), windowWidth - 24));
}

int voBottomSheetHeight(int contentHeight, int windowHeight) {
  return std::max(0, std::min(contentHeight, int(windowHeight * 0.92)));
}

VoModalRoute* openVoSheet(QWidget* context, const VoRouteBuilder& builder, VoSheetOptions options) {
  if (!context) return nullptr;
  QWidget* window = context->window();
  const Vo vo = Vo::of(context);
  auto* page = new VoSurface;
  page->setFill([](const VoColors& c) { return c.raised; });
  VoModalRoute::Options routeOptions;
  routeOptions.barrier = voWithAlpha(vo.colors.background, vo.colors.isDark() ? 0.55 : 0.35);
  routeOptions.dismissible = true;
  routeOptions.durationMs = vo.motion.duration(180);
  const bool right = options.side == VoSheetSide::right;
  if (right) {
    page->setBorder([](const VoColors& c) { return c.line; }, VoSurface::left);
    routeOptions.transition = VoModalRoute::Transition::slideRight;
    const int wanted = options.width;
    routeOptions.place = [wanted](QSize size, QWidget*) {
      const int width = voRightSheetWidth(wanted, size.width());
      return QRect(size.width() - width, 0, width, size.height());
    };
  } else {
    page->setBorder([](const VoColors& c) { return c.line; }, VoSurface::top);
    page->setRadius(VoRadius::surface, VoSurface::topCorners);
    routeOptions.transition = VoModalRoute::Transition::slideUp;
    routeOptions.place = [](QSize size, QWidget* p) {
      const int wanted = voModalContentHeight(p, size.width());
      const int height = voBottomSheetHeight(wanted, size.height());
      voSetModalScrolling(p, wanted > height);
      return QRect(0, size.height() - height, size.width(), height);
    };
  }
  auto* route = new VoModalRoute(window, page, routeOptions);
  voSetModalContent(page, builder(*route), !right);
  route->open();
  return route;
}

VoSheetHeader::VoSheetHeader(const QString& title, const std::optional<QString>& subtitle,
                             std::function<void()> onClose, const QList<QWidget*>& actions, QWidget* parent)
    : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 0, 8, 1);
  row->setSpacing(0);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  titles->addStretch();
  title_ = new VoText(title, [](const Vo& v) { return v.type.bodyStrong().withWeight(600); });
  title_->setObjectName("sheet-title");
  titles->addWidget(title_);
  if (subtitle) {
    subtitle_ = new VoText(*subtitle, [](const Vo& v) { return v.type.mono(v.type.sizeSm(), v.colors.inkMuted); });
    titles->addWidget(subtitle_);
  }
  titles->addStretch();
  row->addLayout(titles, 1);
  for (QWidget* action : actions) row->addWidget(action);
  auto* close = new VoIconButton(VoGlyph::close, QString(), std::move(onClose));
  followLanguage(close, [close](const AppLocalizations& t) { close->setTip(t.text(widget_texts::close)); });
  close->setObjectName("sheet-close");
  row->addWidget(close);
  voWatch(this, [this] { updateGeometry(); });
}

void VoSheetHeader::setTitle(const QString& title) { title_->setText(title); }

void VoSheetHeader::setSubtitle(const QString& subtitle) {
  if (subtitle_) subtitle_->setText(subtitle);
}

QSize VoSheetHeader::sizeHint() const { return {QWidget::sizeHint().width(), Vo::of(this).space.topBar() + 4}; }

void VoSheetHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(Vo::of(this).colors.line);
  painter.drawLine(0, height() - 1, width(), height() - 1);
}

}  // namespace quorindal
