/*
 * Polls the window on a timer: each tick, write() has describe() collect one line() per visible
 * named widget and per shown list row, then saves the text if it differs from the last save. A
 * hidden window gives an empty text, which also empties a file filled earlier.
 */
#include "runner/widget_map.h"

#include "ui/widgets/vo_dense_list_base.h"

#include <QSaveFile>
#include <QTimer>
#include <QWidget>

namespace quorindal {
namespace {

constexpr int kEveryMs = 150;

QByteArray line(const QString& name, const QRect& place) {
  return QStringLiteral("%1\t%2 %3 %4 %5\n")
      .arg(name)
      .arg(place.x())
      .arg(place.y())
      .arg(place.width())
      .arg(place.height())
      .toUtf8();
}

void describe(QWidget* window, QByteArray& out) {
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (widget->objectName().isEmpty() || !widget->isVisible()) continue;
    const QPoint origin = widget->mapTo(window, QPoint(0, 0));
    out += line(widget->objectName(), QRect(origin, widget->size()));
    auto* list = qobject_cast<VoDenseListBase*>(widget);
    if (!list) continue;
    const QRect shown = list->viewport()->rect();
    const QPoint viewport = list->viewport()->mapTo(window, QPoint(0, 0));
    const std::vector<VoListEntry>& entries = list->entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // Clipped to the viewport: a row scrolled half out keeps its shown part, and one wholly
      // outside becomes empty and is skipped.
      const QRect row = list->entryRect(int(i)).intersected(shown);
      if (entries[i].isGroup || row.isEmpty()) continue;
      out += line(list->objectName() + '/' + entries[i].id, row.translated(viewport));
    }
  }
}

}  // namespace

void WidgetMap::start(QWidget* window) {
  const QString path = qEnvironmentVariable("QUORINDAL_WIDGET_MAP");
  if (path.isEmpty()) return;
  // The window is the QObject parent and deletes the map with itself.
  new WidgetMap(path, window);
}

WidgetMap::WidgetMap(QString path, QWidget* window) : QObject(window), window_(window), path_(std::move(path)) {
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &WidgetMap::write);
  timer->start(kEveryMs);
}

void WidgetMap::write() {
  QByteArray out;
  if (window_->isVisible()) describe(window_, out);
  if (out == written_) return;
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(out);
  // Remembered only after a successful commit, so a failed save is tried again at the next tick.
  if (file.commit()) written_ = out;
}

}  // namespace quorindal
