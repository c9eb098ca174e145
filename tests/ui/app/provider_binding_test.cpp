#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace quorindal {
namespace {

struct BoundLabel {
  QString name;
};

struct Counter {
  Notifier<int> value{0};
};

const Provider<Notifier<int>> countProvider("count", [](ProviderRef&) { return std::make_shared<Notifier<int>>(1); });
// Built over the count: rebuilt whenever the count changes.
const Provider<BoundLabel> twiceProvider("twice", [](ProviderRef& ref) {
  return std::make_shared<BoundLabel>(BoundLabel{QString::number(ref.watch(countProvider)->value() * 2)});
});
const Provider<BoundLabel> boundLabelProvider("label", [](ProviderRef& ref) {
  return std::make_shared<BoundLabel>(BoundLabel{"twice is " + ref.watch(twiceProvider)->name});
});
const Provider<Counter> boundCounterProvider("counter", [](ProviderRef&) { return std::make_shared<Counter>(); });

int labelUpdates = 0;  // by every CountLabel, alive or not

// A screen part that shows the count, as a screen would.
class CountLabel : public QLabel {
 public:
  explicit CountLabel(QWidget* parent = nullptr) : QLabel(parent) {
    follow(this, countProvider, [this](int value) {
      ++labelUpdates;
      setText(QString::number(value));
    });
  }
};

class ProviderBindingTest : public ::testing::Test {
 protected:
  ProviderBindingTest() {
    ProviderScope::install(&root, container);
    labelUpdates = 0;
  }
  int count() { return container.read(countProvider)->value(); }
  void setCount(int value) { container.read(countProvider)->set(value); }

  ProviderContainer container;
  QWidget root;
};

TEST_F(ProviderBindingTest, AWidgetUnderTheRootFollowsOneProviderUntilItIsDestroyed) {
  auto* label = new CountLabel(new QWidget(&root));
  EXPECT_EQ(&ProviderScope::of(label), &container);
  EXPECT_EQ(label->text(), "1");

  setCount(5);
  EXPECT_EQ(label->text(), "5");
  setCount(5);
  EXPECT_EQ(labelUpdates, 2) << "an equal value is no change";

  // Rebuilt: the label follows the new notifier, and the old one no longer reaches it.
  const std::shared_ptr<Notifier<int>> old = container.read(countProvider);
  container.invalidate(countProvider);
  EXPECT_EQ(label->text(), "1");
  old->set(9);
  EXPECT_EQ(label->text(), "1");
  setCount(3);
  EXPECT_EQ(label->text(), "3");

  // Destroyed: nothing reaches it any more (a dangling apply would write into freed memory).
  delete label;
  const int updates = labelUpdates;
  setCount(4);
  container.invalidate(countProvider);
  setCount(7);
  EXPECT_EQ(labelUpdates, updates);
}

TEST_F(ProviderBindingTest, ADerivedProviderIsReadAgainOverFreshValues) {
  QWidget part(&root);
  QStringList shown;
  follow(&part, boundLabelProvider, [&shown](const std::shared_ptr<BoundLabel>& label) { shown << label->name; });
  setCount(2);
  setCount(3);
  // Each read comes after the whole chain was dropped, so it never builds on the old "twice".
  EXPECT_EQ(shown, QStringList({"twice is 2", "twice is 4", "twice is 6"}));
}

TEST_F(ProviderBindingTest, ANotifierOfTheProvidersObjectIsFollowedThroughRebuilds) {
  QWidget part(&root);
  QList<int> seen;
  follow(&part, boundCounterProvider, &Counter::value, [&seen](int value) { seen << value; });
  container.read(boundCounterProvider)->value.set(4);
  container.invalidate(boundCounterProvider);
  container.read(boundCounterProvider)->value.set(8);
  EXPECT_EQ(seen, QList<int>({0, 4, 0, 8}));
}

TEST_F(ProviderBindingTest, AWidgetBuiltBeforeItIsPlacedFollowsOnceItIsUnderTheRoot) {
  auto* page = new QWidget;
  auto* label = new CountLabel(page);
  EXPECT_EQ(ProviderScope::nearest(label), nullptr);
  EXPECT_THROW(ProviderScope::of(label), std::logic_error);
  EXPECT_EQ(labelUpdates, 0);

  auto* layout = new QVBoxLayout(&root);
  layout->addWidget(page);  // the page's parent changes, not the label's
  root.show();
  EXPECT_EQ(label->text(), "1");
  setCount(6);
  EXPECT_EQ(label->text(), "6");
}

TEST_F(ProviderBindingTest, ARestartGivesTheScopeANewContainerAndTheWidgetFollowsIt) {
  CountLabel label(&root);
  setCount(5);
  {
    ProviderContainer restarted;
    ProviderScope::install(&root, restarted);
    EXPECT_EQ(label.text(), "1");
    restarted.read(countProvider)->set(8);
    EXPECT_EQ(label.text(), "8");
    setCount(2);
    EXPECT_EQ(label.text(), "8") << "the old container no longer reaches it";
  }
  // Its container gone, the scope gives none and the label keeps what it showed.
  EXPECT_THROW(ProviderScope::of(&label), std::logic_error);
  EXPECT_EQ(label.text(), "8");
}

TEST(ProviderNotifierBinding, AFreeNotifierIsFollowedUntilTheWidgetGoes) {
  Notifier<QString> state(QStringLiteral("a"));
  QStringList seen;
  {
    QWidget widget;
    follow(&widget, state, [&seen](const QString& value) { seen << value; });
    state.set(QStringLiteral("b"));
  }
  state.set(QStringLiteral("c"));
  EXPECT_EQ(seen, QStringList({"a", "b"}));
}

}  // namespace
}  // namespace quorindal
