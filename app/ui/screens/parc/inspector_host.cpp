/*
 * Places an editor or inspector by width class: handed to the side panel, in a right sheet, or on
 * a full-window page. show() finishes at once for the panel and otherwise waits until the route
 * closes. It takes ownership of the view on every path, and deletes it when no route could be
 * opened.
 */
#include "ui/screens/parc/inspector_host.h"

#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_route_result.h"
#include "ui/widgets/vo_sheet.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace quorindal {

namespace {

// Returns null before creating anything if there is no window, so the view is still the caller's
// to delete.
VoModalRoute* openFullPage(QWidget* context, QWidget* view) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window) return nullptr;
  auto* page = new FullPage(view);
  VoModalRoute::Options options;
  options.barrier = Qt::transparent;
  options.dismissible = false;  // a page closes through its own controls
  options.durationMs = Vo::of(context).motion.duration(180);
  options.transition = VoModalRoute::Transition::fade;
  options.place = [](QSize size, QWidget*) { return QRect(QPoint(0, 0), size); };
  auto* route = new VoModalRoute(window, page, options);
  route->open();
  return route;
}

}  // namespace

QCoro::Task<void> InspectorHost::show(QWidget* context, QWidget* view) const {
  if (widthClass_ == WidthClass::wide) {
    showInline(view);
    co_return;
  }
  VoModalRoute* route = nullptr;
  if (widthClass_ == WidthClass::medium) {
    QPointer<QWidget> given = view;
    route = openVoSheet(
        context, [given](VoModalRoute&) { return given.data(); }, VoSheetOptions{VoSheetSide::right, kSheetWidth});
  } else {
    route = openFullPage(context, view);
  }
  if (!route) {
    delete view;  // no window to show it in
    co_return;
  }
  // No member is read after this wait, which matters because HostsSection::openEditor() calls
  // show() on a local copy.
  QCoro::Task<std::optional<std::any>> closing = voRouteResult(route);
  co_await std::move(closing);
}

void InspectorHost::close(QWidget* context) const {
  if (widthClass_ == WidthClass::wide) {
    showInline(nullptr);
    return;
  }
  if (!context || !context->window()) return;
  const QList<VoModalRoute*> routes = VoModalRoute::openRoutes(context->window());
  for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
    // Routes already closing are skipped: with a page below a sheet that is fading out, a second
    // close() dismisses the page.
    if ((*it)->isClosing()) continue;
    (*it)->dismiss();
    return;
  }
}

void InspectorHost::showInline(QWidget* view) const {
  if (showInline_) {
    showInline_(view);
  } else {
    delete view;
  }
}

FullPage::FullPage(QWidget* view, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("parc-full-page"));
  voWatch(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (view) layout->addWidget(view);
}

void FullPage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Vo::of(this).colors.surface);
}

}  // namespace quorindal
