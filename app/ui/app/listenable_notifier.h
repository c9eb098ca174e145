#pragma once

#include "core/notifier.h"

#include <QObject>

#include <functional>

namespace quorindal {

// A provider's mirror of an engine object's observable value: the same value now, and the new
// one synchronously within each change notification of the source. Stops when destroyed.
template <class T>
class ListenableNotifier : public Notifier<T> {
 public:
  explicit ListenableNotifier(const Notifier<T>& source) : Notifier<T>(source.value()) {
    QObject::connect(&source, &NotifierSignals::changed, this, [this, &source] { this->set(source.value()); });
  }

  // A value read by `read` whenever `sender` emits `signal`.
  template <class Sender, class Signal>
  ListenableNotifier(std::function<T()> read, const Sender* sender, Signal signal) : Notifier<T>(read()) {
    QObject::connect(sender, signal, this, [this, read] { this->set(read()); });
  }
};

}  // namespace quorindal
