#pragma once

// The three layouts of the application by the window's logical width.

#include <QString>

class QWidget;

namespace quorindal {

enum class WidthClass { wide, medium, narrow };

inline constexpr double kWideFrom = 1024;
inline constexpr double kMediumFrom = 600;

// "WidthClass." followed by the value's name.
QString toString(WidthClass widthClass);

// Wide from 1024, medium from 600, narrow below (and for a width that is not a number).
WidthClass widthClassForWidth(double logicalWidth);
// The class of the window `context` is in (its own width when it is the window).
WidthClass widthClassOf(const QWidget* context);

}  // namespace quorindal
