#include "core/notifier.h"

#include <QString>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

struct Form {
  QString name;
  bool busy = false;
  bool operator==(const Form&) const = default;
};

// A controller's state changes through update(): the other fields stay, and only a real change
// reaches the screens.
TEST(NotifierTest, UpdateKeepsTheOtherFieldsAndAnnouncesOnlyARealChange) {
  Notifier<Form> state(Form{.name = QStringLiteral("web-1")});
  int announced = 0;
  QObject::connect(&state, &NotifierSignals::changed, [&] { ++announced; });

  state.update([](Form& f) { f.busy = true; });
  EXPECT_EQ(state.value(), (Form{.name = QStringLiteral("web-1"), .busy = true}));
  EXPECT_EQ(announced, 1);

  state.update([](Form& f) { f.busy = true; });  // the same value again
  state.update([](Form&) {});
  EXPECT_EQ(announced, 1);
}

}  // namespace
}  // namespace quorindal
