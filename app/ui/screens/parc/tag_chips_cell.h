#pragma once

// Tags drawn as small chips inside a list cell, at most a given number of them.

#include <QRectF>
#include <QStringList>

class QPainter;

namespace quorindal {

struct Vo;

// The tags the cell shows: the first `max` of them.
QStringList shownTags(const QStringList& tags, int max);
void paintTagChips(QPainter& painter, const QRectF& rect, const QStringList& tags, int max, const Vo& vo);

}  // namespace quorindal
