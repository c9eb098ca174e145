#pragma once

// follow(): one widget shows one provider's value, or one Notifier's, for as long as the widget
// lives. The container is found through the widget's ProviderScope (ui/app/provider_scope.h).
//
//   StatusBadge::StatusBadge(QWidget* parent) : QWidget(parent) {
//     // the value now, at each change, and again when the provider is rebuilt (a new engine)
//     follow(this, vaultStatusProvider, [this](VaultStatus status) { setLocked(status != VaultStatus::unlocked); });
//     // one Notifier of a provider's object: the navigation state of navProvider
//     follow(this, navProvider, &NavController::state, [this](const NavState& nav) { select(nav.section); });
//     // any provider: its object, again whenever it is built anew
//     follow(this, sessionManagerProvider, [this](const std::shared_ptr<SessionManager>& m) { manager_ = m; });
//     // a Notifier outside the container (a controller's own state)
//     follow(this, controller_->state(), [this](const FormState& form) { show(form); });
//   }
//
// What "the screen rebuilds" means with Qt Widgets: `apply` updates the widgets that exist, in
// place (setText, setVisible, setEnabled, a list's rows set again by id); it never deletes and
// creates them again for a new value. So focus, selection, the caret, text being typed and the
// scroll position survive every change. Lists keep their rows keyed by id (VoDenseList keeps
// its selection and scroll by id). A child is replaced only when a different screen is chosen
// (the unlock screen giving way to the shell), and then through a stacked widget, never in
// `apply` of an unrelated value. `apply` must be cheap and idempotent: it also runs when a
// rebuild brings back an equal value.
//
// Timing: a Notifier's new value reaches `apply` synchronously, so every value is seen (locked,
// unlocking, unlocked); a rebuilt provider is read again once the container has dropped every
// provider that depended on the change. A widget created before it is placed under the root
// starts following when it is (at its parent change, polish or show); ProviderScope::of and a
// binding of a widget already under the root answer at once. Following ends when the widget is
// destroyed, or when the returned binding is deleted.

#include "core/notifier.h"
#include "ui/app/provider_container.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QWidget;

namespace quorindal {

class ProviderScope;

// One widget following one provider; a child of the widget.
class ProviderBinding : public QObject {
  Q_OBJECT

 public:
  // Reads the provider in the container, shows it, and connects what changes it with `context`
  // as the receiver; the context is deleted before each new attach.
  using Attach = std::function<void(ProviderContainer& container, QObject* context)>;

  // Attaches at once when `widget` is under a scope (what the attach throws passes through),
  // else when it gets there.
  ProviderBinding(QWidget* widget, const ProviderBase& provider, Attach attach);

  // Null until the widget is under a scope, and once its container is gone.
  ProviderContainer* container() const { return container_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool resolve();
  void reattach();
  void attach();

  QWidget* widget_;
  const ProviderBase& provider_;
  Attach attach_;
  QPointer<const ProviderScope> scope_;
  QPointer<ProviderContainer> container_;
  QMetaObject::Connection dropped_;
  QObject* context_ = nullptr;
};

namespace binding_detail {

template <class V>
V notifierValue(const Notifier<V>*);
void notifierValue(...);
// The value type of a Notifier<V> or of a class derived from one; void for anything else.
template <class T>
using NotifierValue = decltype(notifierValue(static_cast<const T*>(nullptr)));

template <class V, class Apply>
void show(const Notifier<V>& notifier, QObject* context, Apply& apply) {
  QObject::connect(&notifier, &NotifierSignals::changed, context, [&notifier, apply] { apply(notifier.value()); });
  apply(notifier.value());
}

}  // namespace binding_detail

// A Notifier provider (or one whose object derives from a Notifier): `apply(value)`. Any other
// provider: `apply(std::shared_ptr<T>)`, at once and after every rebuild.
template <class T, class Apply>
ProviderBinding* follow(QWidget* widget, const Provider<T>& provider, Apply apply) {
  using V = binding_detail::NotifierValue<T>;
  return new ProviderBinding(widget, provider, [&provider, apply](ProviderContainer& container, QObject* context) {
    std::shared_ptr<T> object = container.read(provider);
    if constexpr (std::is_void_v<V>) {
      apply(object);
    } else {
      binding_detail::show<V>(*object, context, apply);
    }
  });
}

// One Notifier of a provider's object, chosen by `select` (a member function such as
// &NavController::state, or a callable taking T&): `apply(value)`, again after every rebuild.
template <class T, class Select, class Apply>
ProviderBinding* follow(QWidget* widget, const Provider<T>& provider, Select select, Apply apply) {
  return new ProviderBinding(widget, provider,
                             [&provider, select, apply](ProviderContainer& container, QObject* context) {
                               std::shared_ptr<T> object = container.read(provider);
                               const auto& notifier = std::invoke(select, *object);
                               using V = binding_detail::NotifierValue<std::remove_cvref_t<decltype(notifier)>>;
                               static_assert(!std::is_void_v<V>, "follow: select must yield a Notifier");
                               binding_detail::show<V>(notifier, context, apply);
                             });
}

// A Notifier outside the container: `apply(value)` now and at each change, until the widget
// or the notifier goes.
template <class V, class Apply>
void follow(QObject* widget, const Notifier<V>& notifier, Apply apply) {
  binding_detail::show<V>(notifier, widget, apply);
}

}  // namespace quorindal
