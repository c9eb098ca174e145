// Where the chips of a tags cell go for the cell's width: whole, cut short, or counted after
// "+", the row never wider than its cell.
#include "ui/screens/parc/tag_chips_cell.h"

#include "ui/theme/vo.h"
#include "ui/widgets/vo_tag.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>

namespace quorindal::test {
namespace {

// The gap the layout is expected to leave between chips, and between the last chip and the count.
constexpr qreal kGap = 4;

// How the layout came out, in words: "prod | eu | tls… +2".
QString chipsShape(const TagChipsLayout& layout) {
  QStringList parts;
  for (const TagChipsLayout::Chip& chip : layout.chips) parts << chip.tag + (chip.cut ? "…" : "");
  QString text = parts.join(" | ");
  // The blank before "+" only stands after a chip, so a cell with room for the count alone reads
  // "+5" and not " +5".
  if (!layout.hidden.isEmpty()) text += (text.isEmpty() ? "+" : " +") + QString::number(layout.hidden.size());
  return text;
}

// The width of "+n" in the 11 point size of the interface font, rounded up to a whole pixel so
// that the count fits.
qreal countWidth(int hidden, const Vo& vo) {
  return std::ceil(QFontMetricsF(vo.type.ui(11).font()).horizontalAdvance("+" + QString::number(hidden)));
}

TEST(TagChipsLayout, ChipsGoWholeWhileTheyFitThenOneIsCutOrTheRestCounted) {
  const Vo vo = Vo::of(nullptr);
  const QStringList five{"nginx", "europe-west", "tls-edge", "front", "cdn"};
  const QStringList three = five.mid(0, 3);
  // The widths are measured with the font in use, so the cases below hold whichever font the
  // machine has.
  const qreal nginx = voTagWidth("nginx", vo);
  const qreal wholeThree = nginx + kGap + voTagWidth("europe-west", vo) + kGap + voTagWidth("tls-edge", vo);
  // Widths are built from the parts that should fit. In the case "nginx | europe-west… +3" the 40
  // is what remains for the second chip after the first chip, two gaps and the count.
  const struct {
    const char* why;
    QStringList tags;
    int max;
    qreal width;
    QString shape;
  } cases[] = {
      {"a wide cell: the maximum, then how many more", five, 3, 600, "nginx | europe-west | tls-edge +2"},
      {"fewer tags than the maximum: no count", {"sql"}, 3, 600, "sql"},
      {"no tags: nothing", {}, 3, 600, ""},
      {"exactly the width of the whole row", three, 3, wholeThree, "nginx | europe-west | tls-edge"},
      {"a pixel short: the last chip is cut", three, 3, wholeThree - 1, "nginx | europe-west | tls-edge…"},
      {"room for one chip and the count of the rest", five, 3, nginx + kGap + countWidth(4, vo), "nginx +4"},
      {"the second chip is cut, the count stays after it", five, 3, nginx + kGap + 40 + kGap + countWidth(3, vo),
       "nginx | europe-west… +3"},
      {"too narrow for any letter: only the count", five, 3, 12, "+5"},
      {"one long tag in a narrow cell is cut at its edge", {"a-very-long-tag-name"}, 3, 60, "a-very-long-tag-name…"},
  };
  for (const auto& c : cases) {
    // The cell starts at 10 and not at 0, so a layout that forgets the cell's left edge fails.
    const QRectF cell(10, 0, c.width, 36);
    const TagChipsLayout layout = tagChipsLayout(c.tags, c.max, cell, vo);
    EXPECT_EQ(chipsShape(layout), c.shape) << c.why;
    EXPECT_EQ(layout.partial(), c.shape.contains("…") || c.shape.contains("+")) << c.why;
    qreal x = cell.left();
    for (const TagChipsLayout::Chip& chip : layout.chips) {
      EXPECT_EQ(chip.rect.left(), x) << c.why << ": chips follow each other with a gap of 4";
      EXPECT_LE(chip.rect.right(), cell.right()) << c.why;
      EXPECT_EQ(chip.rect.height(), voTagHeight(vo)) << c.why;
      EXPECT_EQ(chip.rect.center().y(), cell.center().y()) << c.why;
      // Where the next chip must start, or the count when no chip follows.
      x = chip.rect.right() + kGap;
    }
    // The 12 pixel cell is left out: it is too narrow to promise that the count stays inside it.
    if (!layout.hidden.isEmpty() && c.width > 20) {
      EXPECT_EQ(layout.more.left(), layout.chips.empty() ? cell.left() : x) << c.why;
      EXPECT_LE(layout.more.right(), cell.right()) << c.why << ": the count is never cut";
    }
  }
}

}  // namespace
}  // namespace quorindal::test
