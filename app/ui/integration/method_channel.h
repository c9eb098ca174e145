#pragma once

// A method channel inside one process: the application's side and the program's side of a named
// channel, each with at most one handler. A call made on one side reaches the other side's
// handler from the event queue, never from inside the call, so neither side is re-entered while
// it is still handling something. Arguments and answers are QVariant maps, lists, texts and
// booleans, as a UI engine's standard method codec carries them.

#include "core/coded_exception.h"
#include "core/lifetime.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace quorindal {

struct MethodCall {
  QString method;
  QVariant arguments;
};

// What a handler answers: a value (empty for a plain success), or "not implemented".
struct MethodAnswer {
  bool implemented = true;
  QVariant value;

  static MethodAnswer success(QVariant value = {}) { return {true, std::move(value)}; }
  static MethodAnswer notImplemented() { return {false, {}}; }
};

// Nobody handles calls on the other side ("missing_plugin"), or the handler does not know the
// method ("not_implemented").
class MethodChannelException : public CodedException {
 public:
  using CodedException::CodedException;
};

class MethodChannelSide : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<MethodAnswer(const MethodCall&)>;

  // Replaces this side's handler; an empty one leaves the side without a handler.
  void setMethodCallHandler(Handler handler) { handler_ = std::move(handler); }
  bool hasHandler() const { return bool(handler_); }

  // Calls `method` on the other side from the event queue. Answers its value; throws
  // MethodChannelException when that side has no handler at that moment (or the channel went
  // meanwhile) or does not know the method.
  QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {});
  // The same without waiting for the answer; every failure is dropped.
  void send(const QString& method, const QVariant& arguments = {});

 private:
  friend class MethodChannel;
  MethodAnswer deliver(const MethodCall& call);

  MethodChannelSide* other_ = nullptr;
  Handler handler_;
  Lifetime life_;  // a call still waiting for its turn when the channel goes reaches nothing
};

class MethodChannel {
 public:
  // The process's channel of that name, made at the first use and kept until the end.
  static MethodChannel& named(const QString& name);

  MethodChannel();
  MethodChannel(const MethodChannel&) = delete;
  MethodChannel& operator=(const MethodChannel&) = delete;

  // The library's side and the program's (the runner's) side.
  MethodChannelSide& app() { return app_; }
  MethodChannelSide& runner() { return runner_; }

 private:
  MethodChannelSide app_;
  MethodChannelSide runner_;
};

// The channel between the library and the program: "quorindal/desktop".
MethodChannel& desktopChannel();

}  // namespace quorindal
