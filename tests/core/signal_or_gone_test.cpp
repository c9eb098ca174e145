#include "core/signal_or_gone.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorindal {
namespace {

// A waiter that ends whatever happens to the sender, so its frame is never left behind.
// objectNameChanged carries a QPrivateSignal, as many of Qt's own signals do.
QCoro::Task<void> await(QObject* sender, std::optional<bool>* outcome) {
  QCoro::Task<bool> waiting = signalOrGone(sender, &QObject::objectNameChanged);
  *outcome = co_await std::move(waiting);
}

struct Case {
  const char* name;
  std::function<void(std::unique_ptr<QObject>&)> act;
  bool expected;
};

TEST(SignalOrGone, EndsOnceForTheSignalOrTheSendersEndAndNeverInsideTheEmit) {
  const Case cases[] = {
      {"the signal", [](std::unique_ptr<QObject>& sender) { sender->setObjectName("x"); }, true},
      {"the sender destroyed without a signal", [](std::unique_ptr<QObject>& sender) { sender.reset(); }, false},
      {"the signal, then the sender destroyed before the loop ran",
       [](std::unique_ptr<QObject>& sender) {
         sender->setObjectName("x");
         sender.reset();
       },
       false},
      {"two signals, the sender destroyed after the resume",
       [](std::unique_ptr<QObject>& sender) {
         sender->setObjectName("x");
         sender->setObjectName("y");
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto sender = std::make_unique<QObject>();
    std::optional<bool> outcome;
    QCoro::Task<void> waiting = await(sender.get(), &outcome);
    c.act(sender);
    EXPECT_FALSE(outcome.has_value());  // only from the event loop
    QCoreApplication::processEvents();
    EXPECT_EQ(outcome, c.expected);
    sender.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(outcome, c.expected);  // once
  }
}

TEST(SignalOrGone, ANullSenderEndsAtOnce) {
  std::optional<bool> outcome;
  QCoro::Task<void> waiting = await(nullptr, &outcome);
  EXPECT_EQ(outcome, false);
}

}  // namespace
}  // namespace quorindal
