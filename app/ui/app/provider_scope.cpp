/*
 * Ties a container to a widget by storing a scope object in a dynamic property of that widget, and
 * finds it again by walking up the parent chain. Installing again on the same widget keeps the
 * scope and swaps its container, so whoever is connected to its change signal stays connected.
 */
#include "ui/app/provider_scope.h"

#include "ui/app/provider_container.h"

#include <QVariant>
#include <QWidget>

#include <stdexcept>

namespace quorindal {

namespace {
// A property per ancestor keeps the look-up cheap under wide parents.
constexpr const char* kProviderScopeProperty = "_q_providerScope";

ProviderScope* providerScopeOn(const QWidget* widget) {
  // Gives null when the property is unset, since an invalid variant converts to a null pointer.
  return qobject_cast<ProviderScope*>(widget->property(kProviderScopeProperty).value<QObject*>());
}
}  // namespace

ProviderScope::ProviderScope(QWidget* widget, ProviderContainer& container) : QObject(widget), container_(&container) {
  widget->setProperty(kProviderScopeProperty, QVariant::fromValue<QObject*>(this));
}

ProviderScope* ProviderScope::install(QWidget* widget, ProviderContainer& container) {
  if (ProviderScope* existing = providerScopeOn(widget)) {
    if (existing->container_ != &container) {
      existing->container_ = &container;
      // Emitted after the swap, so a slot that asks for the container gets the new one.
      Q_EMIT existing->changed();
    }
    return existing;
  }
  return new ProviderScope(widget, container);
}

const ProviderScope* ProviderScope::nearest(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (const ProviderScope* scope = providerScopeOn(w)) return scope;
  }
  return nullptr;
}

ProviderContainer& ProviderScope::of(const QWidget* widget) {
  const ProviderScope* scope = nearest(widget);
  if (!scope) throw std::logic_error("ProviderScope::of: the widget is outside any ProviderScope");
  if (!scope->container_) throw std::logic_error("ProviderScope::of: the scope's container is gone");
  return *scope->container_;
}

}  // namespace quorindal
