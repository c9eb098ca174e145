/*
 * Ties callbacks and session actions to the life of a widget. viewGuard() gives the view a named
 * child that holds its Lifetime, viewToast() asks that guard before it touches the view, and
 * sessionActionContext() joins such a toast with the objects read from the view's container.
 */
#include "ui/shell/view_actions.h"

#include "l10n/app_localizations.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/widgets/vo_toasts.h"
#include "vault/vault_repository.h"

#include <QWidget>

namespace quorindal {
namespace {

// Has no Q_OBJECT, so findChild() cannot look it up by type: the object name is the key.
class ViewLifetime : public QObject {
 public:
  explicit ViewLifetime(QWidget* view) : QObject(view) { setObjectName(QStringLiteral("quorindal-view-lifetime")); }
  Lifetime lifetime;
};

}  // namespace

LifetimeGuard viewGuard(QWidget* view) {
  // Only this function names children so; the cast is safe.
  auto* holder = static_cast<ViewLifetime*>(
      view->findChild<QObject*>(QStringLiteral("quorindal-view-lifetime"), Qt::FindDirectChildrenOnly));
  if (!holder) holder = new ViewLifetime(view);
  return holder->lifetime.guard();
}

std::function<void(const QString&)> viewToast(QWidget* view) {
  // The message may come after the view is deleted; `view` is used only once the guard has
  // answered.
  return [view, guard = viewGuard(view)](const QString& message) {
    if (!guard.gone()) VoToasts::show(view, message);
  };
}

SessionActionContext sessionActionContext(QWidget* view) {
  ProviderContainer& state = ProviderScope::of(view);
  return {state.read(sessionManagerProvider), state.read(vaultProvider), state.read(navProvider),
          &AppLocalizations::of(view),        viewToast(view),           {}};
}

}  // namespace quorindal
