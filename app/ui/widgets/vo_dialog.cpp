#include "ui/widgets/vo_dialog.h"

#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_flow_layout.h"
#include "ui/widgets/vo_modal_content.h"
#include "ui/widgets/vo_surface.h"
#include "ui/widgets/vo_text.h"

#include <QVBoxLayout>

namespace quorindal {

QRect voDialogRect(QSize window, int maxWidth, int contentHeight) {
  const int width = std::max(0, std::min(maxWidth, window.width() - 32));
  const int height = std::max(0, std::min(contentHeight, window.height() - 48));
  return {(window.width() - width) / 2, (window.height() - height) / 2, width, height};
}

VoModalRoute* openVoDialog(QWidget* context, const VoRouteBuilder& builder, VoDialogOptions options) {
  if (!context) return nullptr;
  QWidget* window = context->window();
  const Vo vo = Vo::of(context);
  auto* page = new VoSurface;
  page->setFill([](const VoColors& c) { return c.raised; });
  page->setBorder([](const VoColors& c) { return c.line; }, VoSurface::all);
  page->setRadius(VoRadius::surface);
  VoModalRoute::Options routeOptions;
  routeOptions.barrier = voWithAlpha(vo.colors.background, vo.colors.isDark() ? 0.6 : 0.4);
  routeOptions.dismissible = options.dismissible;
  routeOptions.durationMs = vo.motion.duration(160);
  routeOptions.transition = VoModalRoute::Transition::fadeScale;
  const int maxWidth = options.maxWidth;
  routeOptions.place = [maxWidth](QSize size, QWidget* p) {
    const int width = std::max(0, std::min(maxWidth, size.width() - 32));
    const int wanted = voModalContentHeight(p, width);
    voSetModalScrolling(p, wanted > size.height() - 48);
    return voDialogRect(size, maxWidth, wanted);
  };
  auto* route = new VoModalRoute(window, page, routeOptions);
  voSetModalContent(page, builder(*route));
  route->open();
  return route;
}

namespace {

QWidget* confirmContent(VoModalRoute& route, const VoConfirmTexts& texts, bool danger) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);
  auto* heading = followWords(new VoText(QString(), [](const Vo& v) { return v.type.ui(17, std::nullopt, 600, 1.25); }),
                              texts.title, &VoText::setText);
  voWrapping(heading);
  column->addWidget(heading);
  if (texts.body) {
    column->addSpacing(12);
    auto* text =
        followWords(new VoText(QString(), [](const Vo& v) { return v.type.body(); }), *texts.body, &VoText::setText);
    voWrapping(text);
    column->addWidget(text);
  }
  column->addSpacing(24);
  auto* buttons = new VoFlowLayout(nullptr, 8, Qt::AlignRight);
  VoModalRoute* r = &route;
  auto* cancel = followWords(new VoButton(
                                 QString(), [r] { r->pop(false); }, VoButtonVariant::ghost),
                             texts.cancel, &VoButton::setLabel);
  auto* confirm =
      followWords(new VoButton(
                      QString(), [r] { r->pop(true); }, danger ? VoButtonVariant::danger : VoButtonVariant::primary),
                  texts.confirm, &VoButton::setLabel);
  cancel->setObjectName("confirm-cancel");
  confirm->setObjectName("confirm-ok");
  confirm->setAutofocus(true);
  buttons->addWidget(cancel);
  buttons->addWidget(confirm);
  column->addLayout(buttons);
  return content;
}

}  // namespace

QCoro::Task<bool> confirmVo(QWidget* context, VoConfirmTexts texts, bool danger) {
  VoDialogOptions options;
  options.maxWidth = 420;
  VoModalRoute* route = openVoDialog(
      context, [&](VoModalRoute& r) { return confirmContent(r, texts, danger); }, options);
  const std::optional<bool> answer = co_await voTypedRouteResult<bool>(route);
  co_return answer.value_or(false);
}

}  // namespace quorindal
