#pragma once

#include <QObject>

#include <functional>

#include <utility>

namespace quorindal {

// The signal half of Notifier<T>; templates cannot carry Q_OBJECT themselves.
class NotifierSignals : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 Q_SIGNALS:
  void changed();
};

// An observable value: screens and engines read value() and connect to changed(), which
// fires only when the value really changes.
template <class T>
class Notifier : public NotifierSignals {
 public:
  explicit Notifier(T initial = T{}, QObject* parent = nullptr) : NotifierSignals(parent), value_(std::move(initial)) {}

  const T& value() const { return value_; }

  void set(T value) {
    if (value == value_) return;
    value_ = std::move(value);
    Q_EMIT changed();
  }

  // Changes a copy of the value in place and publishes it: `change(T&)` edits the fields it
  // means to, and changed() fires only when the result differs. The change goes through a
  // std::function on purpose: a lambda inlined here makes g++ 12 read a state's disengaged
  // optionals as maybe-uninitialized.
  void update(const std::function<void(T&)>& change) {
    T next = value_;
    change(next);
    set(std::move(next));
  }

 private:
  T value_;
};

}  // namespace quorindal
