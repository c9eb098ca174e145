/*
 * Keeps one widget in step with one provider by running a stored attach function again whenever
 * the object behind it may have changed. The scope is looked up at construction or, failing that,
 * on later widget events. From then on the scope's change signal and the provider's drop signal
 * both lead back to the same attach step, which first deletes the previous context object and so
 * cuts the connections made to it.
 */
#include "ui/app/provider_binding.h"

#include "core/diagnostics.h"
#include "core/error_type_name.h"
#include "ui/app/provider_scope.h"

#include <QEvent>
#include <QWidget>

namespace quorindal {

ProviderBinding::ProviderBinding(QWidget* widget, const ProviderBase& provider, Attach attach)
    : QObject(widget), widget_(widget), provider_(provider), attach_(std::move(attach)) {
  if (!resolve()) widget_->installEventFilter(this);
}

bool ProviderBinding::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == widget_ && (type == QEvent::ParentChange || type == QEvent::Polish || type == QEvent::Show)) {
    try {
      // The filter goes once a scope is found, or a later show would connect to that scope a
      // second time.
      if (resolve()) widget_->removeEventFilter(this);
    } catch (const std::exception& error) {
      widget_->removeEventFilter(this);
      diag(QStringLiteral("%1 could not be shown: %2: %3")
               .arg(QString::fromUtf8(provider_.name()), errorTypeName(error), QString::fromUtf8(error.what())));
    }
  }
  return QObject::eventFilter(watched, event);
}

bool ProviderBinding::resolve() {
  const ProviderScope* scope = ProviderScope::nearest(widget_);
  if (!scope) return false;
  scope_ = scope;
  connect(scope, &ProviderScope::changed, this, &ProviderBinding::reattach);
  attach();
  return true;
}

void ProviderBinding::reattach() {
  try {
    attach();
  } catch (const std::exception& error) {
    // The widget keeps what it showed; the binding still follows the provider's next rebuild.
    diag(QStringLiteral("%1 could not be shown again: %2: %3")
             .arg(QString::fromUtf8(provider_.name()), errorTypeName(error), QString::fromUtf8(error.what())));
  }
}

void ProviderBinding::attach() {
  delete context_;
  context_ = nullptr;
  ProviderContainer* container = scope_ ? scope_->container() : nullptr;
  if (container != container_) {
    disconnect(dropped_);
    container_ = container;
    if (container_) {
      // Connected before attach_ runs, so the binding hears of the provider's next drop even when
      // this attach throws.
      dropped_ =
          connect(&container_->eventsOf(provider_), &ProviderEvents::invalidated, this, &ProviderBinding::reattach);
    }
  }
  if (!container_) return;
  context_ = new QObject(this);
  attach_(*container_, context_);
}

}  // namespace quorindal
