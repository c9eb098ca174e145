#include "ui/screens/parc/tag_chips_cell.h"

#include "ui/theme/vo.h"
#include "ui/widgets/vo_paint.h"

#include <QPainter>

#include <cmath>

namespace quorindal {

namespace {

constexpr qreal kChipHeight = 18;
constexpr qreal kChipPadding = 6;
constexpr qreal kChipGap = 4;
constexpr qreal kChipRadius = 4;

}  // namespace

QStringList shownTags(const QStringList& tags, int max) { return tags.mid(0, max); }

void paintTagChips(QPainter& painter, const QRectF& rect, const QStringList& tags, int max, const Vo& vo) {
  const VoTextStyle style = vo.type.ui(11, std::nullopt, 400, 1.2);
  qreal x = rect.left();
  const qreal top = rect.center().y() - kChipHeight / 2;
  for (const QString& tag : shownTags(tags, max)) {
    const qreal width = std::min(std::ceil(voTextWidth(tag, style)) + 2 * kChipPadding, rect.right() - x);
    if (width <= 2 * kChipPadding) break;
    const QRectF chip(x, top, width, kChipHeight);
    voDrawBox(painter, chip, kChipRadius, QColor(), vo.colors.lineStrong(), 1);
    voDrawLine(painter, chip.adjusted(kChipPadding, 0, -kChipPadding, 0), tag, style);
    x += width + kChipGap;
  }
}

}  // namespace quorindal
