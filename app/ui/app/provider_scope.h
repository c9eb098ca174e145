#pragma once

// How a screen reaches the application's state: the root installs a ProviderScope with the
// state container, and any widget below finds it, the way Vo::of finds the theme and
// AppLocalizations::of the catalogue. No screen holds the container through a global.
//
//   ProviderScope::install(root, container);          // once, by the root
//   ProviderContainer& state = ProviderScope::of(this);  // any widget under the root
//
// To show a provider's value and keep showing it, use follow() (ui/app/provider_binding.h)
// rather than reading once.

#include "ui/app/provider_container.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace quorindal {

class ProviderScope : public QObject {
  Q_OBJECT

 public:
  // Installs the scope of `widget`, or gives the existing one `container` (a restart).
  static ProviderScope* install(QWidget* widget, ProviderContainer& container);
  // The scope on `widget` or its nearest ancestor, or null.
  static const ProviderScope* nearest(const QWidget* widget);
  // The container of the nearest scope. A widget outside any scope, or a scope whose container
  // is gone, is a programming error (std::logic_error): the root always installs one.
  static ProviderContainer& of(const QWidget* widget);

  // Null once the container is gone.
  ProviderContainer* container() const { return container_; }

 Q_SIGNALS:
  // The scope now holds another container; whoever follows providers reads them there.
  void changed();

 private:
  ProviderScope(QWidget* widget, ProviderContainer& container);
  QPointer<ProviderContainer> container_;
};

}  // namespace quorindal
