#include "ui/integration/method_channel.h"

#include <QHash>
#include <QTimer>

#include <coroutine>
#include <memory>

namespace quorindal {

namespace {

// Resumes the awaiting coroutine from the event queue.
struct NextTurn {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const {
    QTimer::singleShot(0, [handle] { handle.resume(); });
  }
  void await_resume() const noexcept {}
};

}  // namespace

MethodAnswer MethodChannelSide::deliver(const MethodCall& call) {
  if (!other_ || !other_->handler_) {
    throw MethodChannelException(QStringLiteral("missing_plugin"), QStringLiteral("no handler for ") + call.method);
  }
  // A copy: the handler may replace itself while it runs.
  const Handler handler = other_->handler_;
  return handler(call);
}

QCoro::Task<QVariant> MethodChannelSide::invokeMethod(QString method, QVariant arguments) {
  const LifetimeGuard guard = life_.guard();
  co_await NextTurn{};
  if (guard.gone()) throw MethodChannelException(QStringLiteral("missing_plugin"), QStringLiteral("channel gone"));
  const MethodAnswer answer = deliver(MethodCall{method, arguments});
  if (!answer.implemented) throw MethodChannelException(QStringLiteral("not_implemented"), method);
  co_return answer.value;
}

void MethodChannelSide::send(const QString& method, const QVariant& arguments) {
  QTimer::singleShot(0, this, [this, call = MethodCall{method, arguments}] {
    try {
      deliver(call);
    } catch (...) {
      // A message sent without an answer: its receiver's failure is not the sender's.
    }
  });
}

MethodChannel::MethodChannel() {
  app_.other_ = &runner_;
  runner_.other_ = &app_;
}

MethodChannel& MethodChannel::named(const QString& name) {
  // Never destroyed: both sides may still be called while the process ends.
  static auto* channels = new QHash<QString, MethodChannel*>();
  MethodChannel*& channel = (*channels)[name];
  if (!channel) channel = new MethodChannel();
  return *channel;
}

MethodChannel& desktopChannel() { return MethodChannel::named(QStringLiteral("quorindal/desktop")); }

}  // namespace quorindal
