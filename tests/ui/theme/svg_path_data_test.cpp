/*
 * Checks the parser that turns SVG path data into a QPainterPath, then the brand marks drawn from
 * such data. Most parser tests compare the path element by element with a written list, while arcs
 * are judged by their bounds, end point and finiteness. Bad data must throw an error that says
 * what was wrong and where. The marks are checked as paths, as a transform into a widget and as
 * painted pixels.
 */
#include "ui/theme/svg_path_data.h"
#include "ui/theme/brand_mark.h"
#include "ui/theme/brand_mark_icon.h"

#include <QAccessible>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace quorindal {
namespace {

// A plain copy of a QPainterPath element that can be written in braces in the expected lists.
struct El {
  QPainterPath::ElementType type;
  double x;
  double y;
};

QList<El> elementsOf(const QPainterPath& path) {
  QList<El> out;
  for (int i = 0; i < path.elementCount(); ++i) {
    const auto e = path.elementAt(i);
    out.append({e.type, e.x, e.y});
  }
  return out;
}

// The size is asserted first because the loop indexes both lists by the same number. Coordinates
// may differ by 1e-6, as reflected and converted points are computed.
void expectElements(const QString& data, const QList<El>& expected) {
  SCOPED_TRACE(data.toStdString());
  const QList<El> got = elementsOf(SvgPathData::parse(data));
  ASSERT_EQ(got.size(), expected.size());
  for (int i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].type, expected[i].type) << "element " << i;
    EXPECT_NEAR(got[i].x, expected[i].x, 1e-6) << "element " << i;
    EXPECT_NEAR(got[i].y, expected[i].y, 1e-6) << "element " << i;
  }
}

constexpr auto Move = QPainterPath::MoveToElement;
constexpr auto Line = QPainterPath::LineToElement;
constexpr auto Curve = QPainterPath::CurveToElement;
// Qt stores one cubic as three elements: a Curve with the first control point, then two Data with
// the second control point and the end point.
constexpr auto Data = QPainterPath::CurveToDataElement;

// Further pairs after M are lines, and after m they are relative ones: "m1 1 2 2" draws to 1 + 2 =
// 3. Z adds the line back to the start.
TEST(SvgPathDataTest, LinesMovesAndImplicitRepetition) {
  const QList<El> triangle{{Move, 0, 0}, {Line, 10, 0}, {Line, 10, 10}, {Line, 0, 0}};
  expectElements("M0 0L10 0L10 10Z", triangle);
  expectElements("M0 0 10 0 10 10z", triangle);
  expectElements("m1 1 2 2", {{Move, 1, 1}, {Line, 3, 3}});
  // From (1, 1), h4 goes to x = 5 and v-2 to y = -1, while the capitals H0 and V9 set the
  // coordinate itself. The last l1 1 starts from (0, 9).
  expectElements("M1,1 h4 v-2 H0 V9 l1 1",
                 {{Move, 1, 1}, {Line, 5, 1}, {Line, 5, -1}, {Line, 0, -1}, {Line, 0, 9}, {Line, 1, 10}});
  // After Z the pen is back at the subpath start, and a relative move is taken from there.
  expectElements(
      "M2 2l4 0l0 4zl1 0m1 1l1 0",
      {{Move, 2, 2}, {Line, 6, 2}, {Line, 6, 6}, {Line, 2, 2}, {Move, 2, 2}, {Line, 3, 2}, {Move, 4, 3}, {Line, 5, 3}});
}

TEST(SvgPathDataTest, NumberSyntax) {
  // 0.5.5 is two numbers; a sign ends a number; exponents take their own sign.
  expectElements("M0.5.5L10-5", {{Move, 0.5, 0.5}, {Line, 10, -5}});
  // The minus in "1e1-2E-1" starts a second number, but the one after E belongs to the exponent,
  // so this reads as 10 and -0.2.
  expectElements("M1e1-2E-1L+.5 -.5", {{Move, 10, -0.2}, {Line, 0.5, -0.5}});
}

TEST(SvgPathDataTest, SmoothCurvesReflectTheRememberedControlPoint) {
  // S mirrors the last control point about the current point: (5, 5) about (5, 0) gives (5, -5).
  expectElements(
      "M0 0C0 5 5 5 5 0S10 -5 10 0",
      {{Move, 0, 0}, {Curve, 0, 5}, {Data, 5, 5}, {Data, 5, 0}, {Curve, 5, -5}, {Data, 10, -5}, {Data, 10, 0}});
  // Without a preceding cubic the first control point is the current point.
  expectElements("M1 1S2 2 3 1", {{Move, 1, 1}, {Curve, 1, 1}, {Data, 2, 2}, {Data, 3, 1}});
  // A line in between forgets the control point.
  expectElements("M0 0C0 5 5 5 5 0L6 0S7 1 8 0", {{Move, 0, 0},
                                                  {Curve, 0, 5},
                                                  {Data, 5, 5},
                                                  {Data, 5, 0},
                                                  {Line, 6, 0},
                                                  {Curve, 6, 0},
                                                  {Data, 7, 1},
                                                  {Data, 8, 0}});

  // Qt stores quadratics as cubics: c1 = p0 + 2/3 (c - p0), c2 = p + 2/3 (c - p).
  auto quad = [](QPointF p0, QPointF c, QPointF p) {
    return QList<El>{{Curve, p0.x() + 2.0 / 3 * (c.x() - p0.x()), p0.y() + 2.0 / 3 * (c.y() - p0.y())},
                     {Data, p.x() + 2.0 / 3 * (c.x() - p.x()), p.y() + 2.0 / 3 * (c.y() - p.y())},
                     {Data, p.x(), p.y()}};
  };
  QList<El> expected{{Move, 0, 0}};
  // T mirrors the quadratic's own control point, not the converted cubic's: (5, 5) about (10, 0)
  // gives (15, -5).
  expected += quad({0, 0}, {5, 5}, {10, 0});
  expected += quad({10, 0}, {15, -5}, {20, 0});
  expectElements("M0 0Q5 5 10 0T20 0", expected);
  QList<El> relative{{Move, 0, 0}};
  relative += quad({0, 0}, {5, 5}, {10, 0});
  relative += quad({10, 0}, {15, -5}, {20, 0});
  // The relative form starts at the origin and draws the same two curves, its t10 0 being counted
  // from (10, 0).
  expectElements("m0 0q5 5 10 0t10 0", relative);
}

// An arc flag is a single digit, so "10 10 0" after the rotation reads as the flags 1 and 0, then
// the point (10, 0). Read as ordinary numbers, the first 10 would swallow both flags.
TEST(SvgPathDataTest, ArcsWithCompactFlagsMatchSpacedOnes) {
  const QPainterPath spaced = SvgPathData::parse("M0 0A5 5 0 1 0 10 0");
  const QPainterPath compact = SvgPathData::parse("M0 0A5 5 0 10 10 0");
  EXPECT_EQ(elementsOf(spaced).size(), elementsOf(compact).size());
  EXPECT_EQ(spaced, compact);
  // A half circle of radius 5 from (0,0) to (10,0); with y pointing down, sweep 1 turns
  // clockwise on screen, over the top (negative y), sweep 0 under the bottom.
  const QRectF over = SvgPathData::parse("M0 0a5 5 0 0 1 10 0").boundingRect();
  EXPECT_NEAR(over.top(), -5, 1e-3);
  EXPECT_NEAR(over.bottom(), 0, 1e-3);
  const QRectF under = SvgPathData::parse("M0 0A5 5 0 0 0 10 0").boundingRect();
  EXPECT_NEAR(under.bottom(), 5, 1e-3);
  EXPECT_NEAR(under.top(), 0, 1e-3);
  // The arc has to end on the point given, since the next segment starts from there.
  EXPECT_EQ(SvgPathData::parse("M0 0A5 5 0 0 1 10 0").currentPosition(), QPointF(10, 0));
  // Radii too small are scaled up; a zero radius draws a line.
  EXPECT_NEAR(SvgPathData::parse("M0 0A1 1 0 0 1 10 0").boundingRect().height(), 5, 1e-3);
  // One zero radius is enough for a line, even with the other at 5.
  expectElements("M0 0A0 5 0 0 1 10 0", {{Move, 0, 0}, {Line, 10, 0}});
}

// The largest numbers taken still give arcs whose every point is finite.
TEST(SvgPathDataTest, ArcsAtTheEdgeOfTheRangeStayFinite) {
  // The second case has radii 18 orders of magnitude apart. The third chains two relative arcs, so
  // its end lies at x = 2e9, further out than a single number may be.
  for (const char* data : {"M-1e9 -1e9 A1e9 1e9 0 1 1 1e9 1e9", "M0 0 A1e-9 1e9 90 1 0 1e9 -1e9",
                           "M0 0 a1e9 1e9 0 0 1 1e9 0 a1e9 1e9 0 0 1 1e9 0"}) {
    SCOPED_TRACE(data);
    const QPainterPath path = SvgPathData::parse(data);
    for (int i = 0; i < path.elementCount(); ++i) {
      EXPECT_TRUE(std::isfinite(path.elementAt(i).x) && std::isfinite(path.elementAt(i).y)) << "element " << i;
    }
  }
}

// Positions count characters from 0. "M0 0 L10" fails at 8, the end of the data, where y is
// missing. A malformed number is reported where it begins, so "L- 3" gives 6, the place of the
// minus.
TEST(SvgPathDataTest, FormatErrorsCarryMessageDataAndPosition) {
  struct Case {
    const char* data;
    const char* message;
    std::optional<int> position;
  };
  const Case cases[] = {
      {"10 10", "path data starts without a command", 0},
      {"M0 0 Z 5 5", "path data starts without a command", 7},
      {"M0 0 L10", "number expected", 8},
      {"M0 0 A5 5 0 2 0 10 0", "invalid arc flag", 12},
      {"M0 0 A5 5 0 1", "arc flag expected", 13},
      {"M0 0 L- 3", "invalid number", 6},
      {"M0 0 L. 3", "invalid number", 6},
      {"M0 0 X1 2", "number expected", 5},
      // Squared on the way to an arc's centre, such a number would leave no finite point.
      {"M0 0 A1 1 0 0 1 1e200 0", "number out of range", 16},
      {"M0 0 L-2e9 0", "number out of range", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    try {
      SvgPathData::parse(c.data);
      // Reached only when nothing was thrown; without it, data that parsed would pass unnoticed.
      ADD_FAILURE() << "parsed";
    } catch (const SvgPathFormatError& e) {
      EXPECT_EQ(e.message(), c.message);
      EXPECT_EQ(e.data(), c.data);
      EXPECT_EQ(e.position(), c.position);
    }
  }
}

// Every mark must fit a box of 24 units with a little tolerance, as the scaling to a widget's size
// counts on that box.
TEST(BrandMarkTest, EveryMarkParsesIntoTheBoxWithItsFillRule) {
  for (BrandMark mark : allBrandMarks()) {
    SCOPED_TRACE(int(mark));
    const QPainterPath& path = brandMarkPath(mark);
    // Comparing addresses shows that a second call returns the same path object instead of parsing
    // again.
    EXPECT_EQ(&path, &brandMarkPath(mark));  // cached
    EXPECT_EQ(path.fillRule(), brandMarkFillRule(mark));
    const QRectF bounds = path.boundingRect();
    EXPECT_GT(bounds.width(), 12);
    EXPECT_GE(bounds.left(), -0.01);
    EXPECT_LE(bounds.right(), 24.01);
    EXPECT_GE(bounds.top(), -0.01);
    EXPECT_LE(bounds.bottom(), 24.01);
  }
  EXPECT_EQ(brandMarkFillRule(BrandMark::codex), Qt::OddEvenFill);
  EXPECT_EQ(brandMarkFillRule(BrandMark::github), Qt::WindingFill);
  const auto notices = brandMarkNotices();
  ASSERT_EQ(notices.size(), 2);
  EXPECT_EQ(notices[0].licence, "CC0 1.0");
  EXPECT_TRUE(notices[1].text.contains("MIT") || notices[1].licence == "MIT");
}

// For 32 by 20 the short side gives a scale of 20/24. The mark is then 20 wide, and the 12 left
// over are split into 6 on each side, so x runs from 6 to 26.
TEST(BrandMarkTest, MarkIsScaledToTheShortSideAndCentred) {
  const QTransform t = brandMarkTransform(QSizeF(32, 20));
  EXPECT_NEAR(t.m11(), 20.0 / 24, 1e-9);
  EXPECT_NEAR(t.m22(), 20.0 / 24, 1e-9);
  EXPECT_EQ(t.map(QPointF(0, 0)), QPointF(6, 0));
  EXPECT_EQ(t.map(QPointF(24, 24)), QPointF(26, 20));

  // Painted at 48 px: Claude Code's body is filled, the corner is clear.
  BrandMarkIcon icon(BrandMark::claudeCode, 48, Qt::red);
  QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
  // Cleared first, so that an alpha of 0 means the icon left the pixel alone.
  image.fill(Qt::transparent);
  icon.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
  // At 48 pixels one unit is two pixels, which is why the positions below are units times 2.
  EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);
  EXPECT_EQ(image.pixelColor(24, 10 * 2), QColor(Qt::red));  // the body at y = 10 units
  // The eyes are holes under even-odd.
  EXPECT_EQ(image.pixelColor(int(6.7 * 2), int(9.5 * 2)).alpha(), 0);
}

// Without a label the icon is decoration, so it is reported as invisible to assistive tools
// instead of as a graphic with no name.
TEST(BrandMarkTest, AccessibleOnlyWithALabel) {
  BrandMarkIcon labelled(BrandMark::github, 24, Qt::black, "GitHub");
  BrandMarkIcon silent(BrandMark::github, 24, Qt::black);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&labelled);
  QAccessibleInterface* b = QAccessible::queryAccessibleInterface(&silent);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->role(), QAccessible::Graphic);
  EXPECT_EQ(a->text(QAccessible::Name), "GitHub");
  EXPECT_TRUE(b->state().invisible);
}

}  // namespace
}  // namespace quorindal
