#include "ui/screens/parc/tag_chips_cell.h"

#include "ui/theme/vo.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_tag.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorindal {

namespace {

constexpr qreal kChipGap = 4;

VoTextStyle moreStyle(const Vo& vo) { return vo.type.ui(11, vo.colors.inkMuted); }

QString moreText(qsizetype hidden) { return QLatin1Char('+') + QString::number(hidden); }

}  // namespace

QStringList shownTags(const QStringList& tags, int max) { return tags.mid(0, std::max(0, max)); }

TagChipsLayout tagChipsLayout(const QStringList& tags, int max, const QRectF& rect, const Vo& vo) {
  TagChipsLayout layout;
  const QStringList candidates = shownTags(tags, max);
  const QFontMetricsF chipText(voTagTextStyle(vo).font());
  const QFontMetricsF countText(moreStyle(vo).font());
  std::vector<qreal> widths;
  widths.reserve(std::size_t(candidates.size()));
  for (const QString& tag : candidates)
    widths.push_back(2 * kVoTagPadding + std::ceil(chipText.horizontalAdvance(tag)));
  // Room for the count of the `n` last tags, after a gap.
  const auto countRoom = [&](qsizetype n) {
    return n > 0 ? kChipGap + std::ceil(countText.horizontalAdvance(moreText(n))) : 0.0;
  };

  const qreal height = voTagHeight(vo);
  const qreal top = rect.center().y() - height / 2;
  qreal x = rect.left();
  qsizetype placed = 0;
  for (qsizetype i = 0; i < candidates.size(); ++i) {
    // The rest of the row whole, when it fits: no room kept for a count that would not show.
    qreal rest = 0;
    for (qsizetype j = i; j < candidates.size(); ++j) rest += widths[std::size_t(j)] + (j > i ? kChipGap : 0);
    rest += countRoom(tags.size() - candidates.size());
    const qreal gap = i > 0 ? kChipGap : 0;
    if (x + gap + rest <= rect.right()) {
      for (qsizetype j = i; j < candidates.size(); ++j) {
        x += j > 0 ? kChipGap : 0;
        layout.chips.push_back({QRectF(x, top, widths[std::size_t(j)], height), candidates[j]});
        x += widths[std::size_t(j)];
      }
      placed = candidates.size();
      break;
    }
    const qreal room = rect.right() - x - gap - countRoom(tags.size() - i - 1);
    if (widths[std::size_t(i)] <= room) {
      x += gap;
      layout.chips.push_back({QRectF(x, top, widths[std::size_t(i)], height), candidates[i]});
      x += widths[std::size_t(i)];
      placed = i + 1;
      continue;
    }
    // Cut short only while a letter and the ellipsis still show.
    const qreal least =
        2 * kVoTagPadding + std::ceil(chipText.horizontalAdvance(candidates[i].left(1) + QChar(0x2026)));
    if (room >= least) {
      x += gap;
      layout.chips.push_back({QRectF(x, top, room, height), candidates[i], true});
      x += room;
      placed = i + 1;
    }
    break;
  }
  layout.hidden = tags.mid(placed);
  if (!layout.hidden.isEmpty()) {
    const qreal left = layout.chips.empty() ? rect.left() : x + kChipGap;
    layout.more = QRectF(left, rect.top(), countRoom(layout.hidden.size()) - kChipGap, rect.height());
  }
  return layout;
}

void paintTagChips(QPainter& painter, const QRectF& rect, const QStringList& tags, int max, const Vo& vo) {
  const TagChipsLayout layout = tagChipsLayout(tags, max, rect, vo);
  for (const TagChipsLayout::Chip& chip : layout.chips) voPaintTag(painter, chip.rect, chip.tag, vo);
  if (!layout.hidden.isEmpty()) voDrawLine(painter, layout.more, moreText(layout.hidden.size()), moreStyle(vo));
}

}  // namespace quorindal
