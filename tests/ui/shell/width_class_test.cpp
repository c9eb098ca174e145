/*
 * Checks how a window width is sorted into wide, medium or narrow, and the text form of a class.
 */
#include "ui/shell/width_class.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorindal {
namespace {

// Each lower limit belongs to its own class: 1024 is wide and 600 medium. 1023.9 and 599.9 would
// fail if widths were rounded first.
TEST(WidthClassTest, ClassesTheWidthAtTheBoundaries) {
  const struct {
    double width;
    WidthClass expected;
  } cases[] = {
      {1280, WidthClass::wide},
      {1024, WidthClass::wide},
      {1023.9, WidthClass::medium},
      {800, WidthClass::medium},
      {600, WidthClass::medium},
      {599.9, WidthClass::narrow},
      {400, WidthClass::narrow},
      {0, WidthClass::narrow},
      {std::numeric_limits<double>::quiet_NaN(), WidthClass::narrow},
  };
  for (const auto& c : cases) EXPECT_EQ(widthClassForWidth(c.width), c.expected) << c.width;
  EXPECT_EQ(toString(WidthClass::medium), "WidthClass.medium");
}

}  // namespace
}  // namespace quorindal
