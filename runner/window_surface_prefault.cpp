#include "runner/window_surface_prefault.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace quorindal {

namespace {

// The platforms whose surface is a QImage over memory of the process's own, valid before the
// first paint.
bool surfaceIsPlainMemory() {
  const QString platform = QGuiApplication::platformName();
  return platform == u"xcb" || platform == u"offscreen";
}

}  // namespace

QFuture<void> prefaultWindowSurface(QWidget& window) {
  QBackingStore* store = window.isWindow() && surfaceIsPlainMemory() ? window.backingStore() : nullptr;
  if (!store) return QtFuture::makeReadyFuture();
  // The repaint manager sizes the surface only when it differs, so its first paint uses this one.
  store->resize(window.size());
  // Under a scale factor Qt hands out its scaled view of the surface only while painting: none here.
  QPaintDevice* device = store->paintDevice();
  if (!device || device->devType() != QInternal::Image) return QtFuture::makeReadyFuture();
  const auto* image = static_cast<const QImage*>(device);
  const auto pageSize = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(image->constBits()) & ~(pageSize - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(image->constBits()) + std::uintptr_t(image->sizeInBytes());
  if (end <= begin) return QtFuture::makeReadyFuture();
  // Only the kernel touches the range, never this thread: pages of a surface unmapped meanwhile
  // fail the call rather than the process.
  return QtConcurrent::run(
      [begin, end] { static_cast<void>(::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE)); });
}

}  // namespace quorindal
