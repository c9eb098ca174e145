/*
 * Checks how a container builds providers on first read, keeps them, and drops them when something
 * they watch changes. Label watches doubler, which watches counter; their builds and disposals go
 * into one shared list that the tests compare in exact order. A change only drops the watchers,
 * and the next read builds them again over the new value. Further providers read without watching,
 * fail while building or watch each other in a loop. The shared records outlive a container, so
 * the fixture clears them before each test.
 */
#include "ui/app/provider_container.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

// What the providers below record: builds and disposals, in order.
QStringList events;
// Counts the failing provider's builds only, as it throws before it could return anything to
// compare.
int builds = 0;

struct Named {
  QString name;
};

// Setting the notifier's value does not rebuild this provider; its disposal is noted when it is
// invalidated or its container goes.
const Provider<Notifier<int>> counterProvider("counter", [](ProviderRef& ref) {
  events << "build counter";
  ref.onDispose([] { events << "dispose counter"; });
  return std::make_shared<Notifier<int>>(0);
});

// Watching builds the counter if needed and ties this provider to it, including to the notifier's
// value: a set to 21 drops it, and the next read notes "build doubler 42".
const Provider<Named> doublerProvider("doubler", [](ProviderRef& ref) {
  const int value = ref.watch(counterProvider)->value();
  events << QStringLiteral("build doubler %1").arg(value * 2);
  ref.onDispose([] { events << "dispose doubler"; });
  return std::make_shared<Named>(Named{QString::number(value * 2)});
});

// Depends on the counter only through the doubler, so it shows whether a drop travels further than
// one step.
const Provider<Named> labelProvider("label", [](ProviderRef& ref) {
  const QString doubled = ref.watch(doublerProvider)->name;
  events << "build label";
  ref.onDispose([] { events << "dispose label"; });
  return std::make_shared<Named>(Named{"value " + doubled});
});

// Reads the counter without watching it: it keeps its first value.
const Provider<Named> snapshotProvider("snapshot", [](ProviderRef& ref) {
  return std::make_shared<Named>(Named{QString::number(ref.read(counterProvider)->value())});
});

// The cleanup is registered before the throw, so the test can see it run. The return type must be
// spelled out, since a body that only throws would be taken as returning void.
const Provider<Named> failingProvider("failing", [](ProviderRef& ref) -> std::shared_ptr<Named> {
  ++builds;
  ref.onDispose([] { events << "cleanup of a failed build"; });
  throw ProviderUnavailable("failing: not in this build");
});

// Declared ahead because the build of loopA names it. Neither build runs before a read, when both
// providers exist.
extern const Provider<Named> loopB;
const Provider<Named> loopA("loopA", [](ProviderRef& ref) { return ref.watch(loopB); });
const Provider<Named> loopB("loopB", [](ProviderRef& ref) { return ref.watch(loopA); });

class ProviderContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    builds = 0;
  }
};

TEST_F(ProviderContainerTest, BuildsOnceAndRebuildsWatchersWhenAWatchedNotifierChanges) {
  ProviderContainer container;
  QSignalSpy invalidated(&container, &ProviderContainer::invalidated);

  EXPECT_EQ(container.read(labelProvider)->name, "value 0");
  EXPECT_EQ(container.read(labelProvider)->name, "value 0");
  EXPECT_EQ(container.read(snapshotProvider)->name, "0");
  // Each provider watches before it notes its own build, so the innermost comes first. The
  // repeated read and the snapshot's read of the counter build nothing again.
  EXPECT_EQ(events, QStringList({"build counter", "build doubler 0", "build label"}));

  events.clear();
  container.read(counterProvider)->set(21);
  // Both watchers are dropped (the furthest first) and told; the counter itself stays.
  EXPECT_EQ(events, QStringList({"dispose label", "dispose doubler"}));
  // Two signals, not three: the snapshot also used the counter, but without watching it.
  ASSERT_EQ(invalidated.count(), 2);
  EXPECT_EQ(invalidated.at(0).at(0).value<const ProviderBase*>(), &labelProvider);
  EXPECT_EQ(invalidated.at(1).at(0).value<const ProviderBase*>(), &doublerProvider);
  EXPECT_FALSE(container.isBuilt(labelProvider));
  EXPECT_TRUE(container.isBuilt(counterProvider));

  EXPECT_EQ(container.read(labelProvider)->name, "value 42");
  EXPECT_EQ(container.read(snapshotProvider)->name, "0") << "a plain read does not depend";

  // A value that does not change notifies nobody.
  events.clear();
  container.read(counterProvider)->set(21);
  EXPECT_TRUE(events.isEmpty());
}

TEST_F(ProviderContainerTest, InvalidatingAProviderRebuildsItAndEverythingThatWatchesIt) {
  ProviderContainer container;
  container.read(labelProvider);
  const std::shared_ptr<Notifier<int>> before = container.read(counterProvider);
  events.clear();

  // Unlike a new value, this drops the counter itself too, after those built on it.
  container.invalidate(counterProvider);
  EXPECT_EQ(events, QStringList({"dispose label", "dispose doubler", "dispose counter"}));
  // The old notifier is still held here, so the new one cannot have the same address by chance.
  EXPECT_NE(container.read(counterProvider), before);
}

TEST_F(ProviderContainerTest, OverridesReplaceABuildForOneContainer) {
  auto fixed = std::make_shared<Notifier<int>>(5);
  ProviderContainer overridden({ProviderContainer::overrideWithValue(counterProvider, fixed)});
  EXPECT_EQ(overridden.read(labelProvider)->name, "value 10");
  fixed->set(6);
  EXPECT_EQ(overridden.read(labelProvider)->name, "value 12") << "an overridden notifier is watched too";

  // The replacement never watches the counter, so reading the label leaves the counter unbuilt.
  ProviderContainer built({ProviderContainer::overrideWith(
      doublerProvider, [](ProviderRef&) { return std::make_shared<Named>(Named{"stub"}); })});
  EXPECT_EQ(built.read(labelProvider)->name, "value stub");
  EXPECT_FALSE(built.isBuilt(counterProvider));

  // The provider constants are shared by all containers, yet a replacement stays with the
  // container it was given to.
  ProviderContainer plain;
  EXPECT_EQ(plain.read(labelProvider)->name, "value 0");
}

TEST_F(ProviderContainerTest, DisposalRunsNewestFirstWhenTheContainerGoes) {
  {
    ProviderContainer container;
    container.read(labelProvider);
    events.clear();
  }
  // The reverse of the build order, so each provider is disposed before what it was built from.
  EXPECT_EQ(events, QStringList({"dispose label", "dispose doubler", "dispose counter"}));
}

TEST_F(ProviderContainerTest, AFailedBuildLeavesNothingAndFailsAgain) {
  ProviderContainer container;
  EXPECT_THROW(container.read(failingProvider), ProviderUnavailable);
  EXPECT_EQ(events, QStringList({"cleanup of a failed build"}));
  EXPECT_FALSE(container.isBuilt(failingProvider));
  EXPECT_THROW(container.read(failingProvider), ProviderUnavailable);
  // A failure is not remembered: the second read ran the build again.
  EXPECT_EQ(builds, 2);

  // loopA watches loopB, which asks for loopA while that is still being built: this ends in an
  // error instead of endless recursion, and neither stays built.
  EXPECT_THROW(container.read(loopA), std::logic_error);
  EXPECT_FALSE(container.isBuilt(loopA));
  EXPECT_FALSE(container.isBuilt(loopB));
}

}  // namespace
}  // namespace quorindal
