#include "ui/widgets/vo_flow_layout.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Items of 40×20 in a flow with a spacing of 10 and margins of 14/12.
TEST(VoFlowLayoutTest, ItemsWrapIntoRunsInsideTheMargins) {
  QWidget box;
  auto* flow = new VoFlowLayout(&box, 10);
  flow->setContentsMargins(14, 12, 14, 12);
  QList<QWidget*> items;
  for (int i = 0; i < 5; ++i) {
    auto* item = new QWidget;
    item->setFixedSize(40, 20);
    flow->addWidget(item);
    items << item;
  }
  // Three items a run fill 140 (40 + 10 + 40 + 10 + 40) inside 28 of side margins.
  const int width = 28 + 140;
  EXPECT_EQ(flow->heightForWidth(width), 12 + 20 + 10 + 20 + 12);
  flow->setGeometry(QRect(0, 0, width, flow->heightForWidth(width)));
  EXPECT_EQ(items[0]->geometry(), QRect(14, 12, 40, 20));
  EXPECT_EQ(items[2]->geometry(), QRect(114, 12, 40, 20));
  EXPECT_EQ(items[3]->geometry(), QRect(14, 42, 40, 20)) << "the fourth starts the second run";
  EXPECT_EQ(flow->sizeHint(), QSize(28 + 5 * 40 + 4 * 10, 24 + 20));
}

}  // namespace
}  // namespace quorindal::test
