#include "ui/shell/width_class.h"

#include <QWidget>

namespace quorindal {

QString toString(WidthClass widthClass) {
  switch (widthClass) {
    case WidthClass::wide:
      return QStringLiteral("WidthClass.wide");
    case WidthClass::medium:
      return QStringLiteral("WidthClass.medium");
    case WidthClass::narrow:
      return QStringLiteral("WidthClass.narrow");
  }
  return {};
}

WidthClass widthClassForWidth(double logicalWidth) {
  // Comparisons with NaN are false, so a width that is not a number falls to narrow.
  if (logicalWidth >= kWideFrom) return WidthClass::wide;
  if (logicalWidth >= kMediumFrom) return WidthClass::medium;
  return WidthClass::narrow;
}

WidthClass widthClassOf(const QWidget* context) { return widthClassForWidth(context ? context->window()->width() : 0); }

}  // namespace quorindal
