#include "l10n/localization_scope.h"

#include <QEvent>
#include <QWidget>

namespace quorindal {

namespace {
void refreshSubtree(QWidget* widget) {
  for (LanguageFollower* follower : widget->findChildren<LanguageFollower*>()) follower->refresh();
}
}  // namespace

LocalizationScope::LocalizationScope(QWidget* widget, const AppLocalizations& localizations)
    : QObject(widget), widget_(widget), localizations_(&localizations) {
  setObjectName(QStringLiteral("quorindal-localization-scope"));
}

LocalizationScope* LocalizationScope::install(QWidget* widget, const AppLocalizations& localizations) {
  auto* scope = widget->findChild<LocalizationScope*>(QString(), Qt::FindDirectChildrenOnly);
  if (scope) {
    scope->setLocalizations(localizations);
    return scope;
  }
  scope = new LocalizationScope(widget, localizations);
  refreshSubtree(widget);  // widgets already there showed the language they found before
  return scope;
}

const LocalizationScope* LocalizationScope::nearest(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (const auto* scope = w->findChild<const LocalizationScope*>(QString(), Qt::FindDirectChildrenOnly)) return scope;
  }
  return nullptr;
}

void LocalizationScope::setLocalizations(const AppLocalizations& localizations) {
  if (localizations_ == &localizations) return;
  localizations_ = &localizations;
  refreshSubtree(widget_);
  Q_EMIT changed();
}

LanguageFollower::LanguageFollower(QWidget* widget, std::function<void(const AppLocalizations&)> apply)
    : QObject(widget), widget_(widget), apply_(std::move(apply)) {
  widget->installEventFilter(this);
  refresh();
}

void LanguageFollower::refresh() {
  // Also once when the widget first gets under a scope in the language it already showed: a
  // reaction may read what only the window gives (its providers).
  const bool scoped = LocalizationScope::nearest(widget_) != nullptr;
  const AppLocalizations& now = AppLocalizations::inEffect(widget_);
  if (&now == shown_ && (scoped == scoped_ || !scoped)) return;
  shown_ = &now;
  scoped_ = scoped_ || scoped;
  apply_(now);
}

bool LanguageFollower::eventFilter(QObject* watched, QEvent* event) {
  // A widget placed under a scope (or under another one) after it was built.
  const QEvent::Type type = event->type();
  if (watched == widget_ && (type == QEvent::ParentChange || type == QEvent::Polish || type == QEvent::Show)) {
    refresh();
  }
  return QObject::eventFilter(watched, event);
}

void followLanguage(QWidget* widget, std::function<void(const AppLocalizations&)> apply) {
  new LanguageFollower(widget, std::move(apply));
}

}  // namespace quorindal
