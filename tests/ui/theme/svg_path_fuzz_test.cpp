// Random path data: refused with a format error or drawn with finite points only.
#include "support/random_input.h"
#include "ui/theme/svg_path_data.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>

namespace quorindal {
namespace {

TEST(SvgPathFuzz, PathsAreRefusedOrFinite) {
  const QList<QByteArray> seeds{"M0 0L10 10H5V2Z", "M2 2C3 3 4 4 5 5S6 6 7 7Q8 8 9 9T1 1",
                                "M0 0A5 5 0 0 1 10 0a5 5 30 1 0 -10 0", "m1e9-1e9l.5.5"};
  test::forEachRandomInput(seeds, 5000, [](const QByteArray& bytes) {
    QPainterPath path;
    try {
      path = SvgPathData::parse(QString::fromLatin1(bytes));
    } catch (const SvgPathFormatError&) {
      return;
    }
    for (int i = 0; i < path.elementCount(); ++i) {
      ASSERT_TRUE(std::isfinite(path.elementAt(i).x) && std::isfinite(path.elementAt(i).y))
          << bytes.toHex().constData();
    }
  });
}

}  // namespace
}  // namespace quorindal
