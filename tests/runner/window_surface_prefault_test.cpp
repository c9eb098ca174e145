// The window's surface made and mapped ahead of its first frame, which still paints all of it.

#include "runner/window_surface_prefault.h"

#include <QBackingStore>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace quorindal;

namespace {

struct PageRange {
  void* begin = nullptr;
  std::size_t length = 0;
};

// The whole pages within the image's pixels: the allocator keeps its own data beside them.
PageRange pagesOf(const QImage& image) {
  const auto pageSize = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<std::uintptr_t>(image.constBits());
  const auto begin = (first + pageSize - 1) & ~(pageSize - 1);
  const auto end = (first + std::uintptr_t(image.sizeInBytes())) & ~(pageSize - 1);
  return {reinterpret_cast<void*>(begin), end - begin};
}

// How many of the range's pages are in memory.
int residentPages(const PageRange& range) {
  std::vector<unsigned char> resident(range.length / std::size_t(::sysconf(_SC_PAGESIZE)));
  if (::mincore(range.begin, range.length, resident.data()) != 0) return -1;
  int count = 0;
  for (unsigned char page : resident) count += page & 1;
  return count;
}

QImage* surfaceOf(QWidget& window) {
  QPaintDevice* device = window.backingStore()->paintDevice();
  return device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
}

// A window in one colour with a child in another, both filling their own background.
struct TwoColourWindow {
  TwoColourWindow() {
    window.setPalette(QPalette(QColor(200, 30, 30)));
    window.setAutoFillBackground(true);
    child.setPalette(QPalette(QColor(20, 160, 40)));
    child.setAutoFillBackground(true);
    child.setGeometry(100, 80, 300, 200);
    window.resize(1200, 800);
  }
  QWidget window;
  QWidget child{&window};
};

TEST(WindowSurfacePrefault, MapsTheSurfaceBeforeTheFirstPaint) {
  TwoColourWindow shown;
  shown.window.show();
  // The surface as the prefault makes it, with its pages handed back, as fresh memory is.
  shown.window.backingStore()->resize(shown.window.size());
  QImage* surface = surfaceOf(shown.window);
  ASSERT_NE(surface, nullptr);
  const PageRange pages = pagesOf(*surface);
  ASSERT_EQ(::madvise(pages.begin, pages.length, MADV_DONTNEED), 0);
  ASSERT_EQ(residentPages(pages), 0);

  prefaultWindowSurface(shown.window).waitForFinished();

  EXPECT_EQ(surfaceOf(shown.window), surface) << "the surface made ahead is the one painted";
  EXPECT_EQ(residentPages(pages), int(pages.length / std::size_t(::sysconf(_SC_PAGESIZE))));
}

TEST(WindowSurfacePrefault, TheFirstFrameStillPaintsTheWholeWindow) {
  TwoColourWindow shown;
  shown.window.show();
  prefaultWindowSurface(shown.window).waitForFinished();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
  QCoreApplication::processEvents();

  const QImage* surface = surfaceOf(shown.window);
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->size(), QSize(1200, 800));
  const QColor red(200, 30, 30);
  const QColor green(20, 160, 40);
  for (int y = 0; y < 800; y += 50) {
    for (int x = 0; x < 1200; x += 50) {
      const bool inChild = QRect(100, 80, 300, 200).contains(x, y);
      ASSERT_EQ(surface->pixelColor(x, y), inChild ? green : red) << x << "," << y;
    }
  }
  ASSERT_EQ(surface->pixelColor(1199, 799), red);
}

}  // namespace
