/*
 * Builds each icon as a line path on a small grid and hands it to VoIcon::drawing; colour and size
 * come only when the icon is painted. The whole and the broken chain share rings(), which keeps
 * their left halves the same.
 */
#include "ui/screens/links/links_icons.h"

#include <QPainterPath>

namespace quorindal::links_icons {
namespace {

void rings(QPainterPath& path, bool broken) {
  // Two rounded links, slanted, overlapping in the middle.
  path.addRoundedRect(1.5, 5.5, 7, 5, 2.5, 2.5);
  if (!broken) {
    path.addRoundedRect(7.5, 5.5, 7, 5, 2.5, 2.5);
  } else {
    // Three strokes remain of the right ring, which would span x 7.5 to 14.5 and y 5.5 to 10.5:
    // pieces of its top and bottom edges from x 10 to 12, and of its right edge at x 14.5.
    path.moveTo(10, 5.5);
    path.lineTo(12, 5.5);
    path.moveTo(10, 10.5);
    path.lineTo(12, 10.5);
    path.moveTo(14.5, 7.5);
    path.lineTo(14.5, 8.5);
  }
}

}  // namespace

VoIcon link() {
  QPainterPath path;
  rings(path, false);
  return VoIcon::drawing(path);
}

VoIcon addLink() {
  QPainterPath path;
  path.addRoundedRect(1.5, 4.5, 6, 4.5, 2.2, 2.2);
  path.addRoundedRect(6, 4.5, 6, 4.5, 2.2, 2.2);
  path.moveTo(12.5, 10);
  path.lineTo(12.5, 15);
  path.moveTo(10, 12.5);
  path.lineTo(15, 12.5);
  return VoIcon::drawing(path);
}

VoIcon key() {
  QPainterPath path;
  path.addEllipse(QPointF(5, 8), 3, 3);
  path.moveTo(8, 8);
  path.lineTo(14.5, 8);
  path.moveTo(12.5, 8);
  path.lineTo(12.5, 10.5);
  path.moveTo(14.5, 8);
  path.lineTo(14.5, 10);
  return VoIcon::drawing(path);
}

// Shaft and first tooth match key(); the square bow and the lack of a second tooth tell the two
// apart.
VoIcon keyThrow() {
  QPainterPath path;
  path.addRoundedRect(2, 5, 6, 6, 1, 1);
  path.moveTo(8, 8);
  path.lineTo(14.5, 8);
  path.moveTo(12.5, 8);
  path.lineTo(12.5, 10.5);
  return VoIcon::drawing(path);
}

VoIcon hourglass() {
  QPainterPath path;
  path.moveTo(4, 2);
  path.lineTo(12, 2);
  path.moveTo(4, 14);
  path.lineTo(12, 14);
  path.moveTo(5, 2);
  path.lineTo(5, 4.5);
  path.lineTo(8, 8);
  path.lineTo(5, 11.5);
  path.lineTo(5, 14);
  path.moveTo(11, 2);
  path.lineTo(11, 4.5);
  path.lineTo(8, 8);
  path.lineTo(11, 11.5);
  path.lineTo(11, 14);
  return VoIcon::drawing(path);
}

VoIcon brokenLink() {
  QPainterPath path;
  rings(path, true);
  return VoIcon::drawing(path);
}

}  // namespace quorindal::links_icons
