#include "ui/screens/ai/ai_icons.h"

#include <QPainterPath>

namespace quorindal::ai_icons {

VoIcon sparkle() {
  QPainterPath path;
  path.moveTo(8, 1.5);
  path.cubicTo(8.6, 5.6, 10.4, 7.4, 14.5, 8);
  path.cubicTo(10.4, 8.6, 8.6, 10.4, 8, 14.5);
  path.cubicTo(7.4, 10.4, 5.6, 8.6, 1.5, 8);
  path.cubicTo(5.6, 7.4, 7.4, 5.6, 8, 1.5);
  path.closeSubpath();
  return VoIcon::drawing(path);
}

VoIcon stop() {
  QPainterPath path;
  path.addRoundedRect(4, 4, 8, 8, 1.5, 1.5);
  return VoIcon::drawing(path, true);
}

}  // namespace quorindal::ai_icons
