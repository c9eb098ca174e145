/*
 * Ties a callback to the first localization scope found above a widget. Until one is found, an
 * event filter retries at the moments the widget may have been placed; afterwards only that
 * scope's signal triggers the callback.
 */
#include "l10n/language_binding.h"

#include "l10n/localization_scope.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace quorindal {
namespace {

class LanguageBinding : public QObject {
 public:
  LanguageBinding(QWidget* widget, std::function<void(const AppLocalizations&)> apply)
      : QObject(widget), widget_(widget), apply_(std::move(apply)) {
    if (!resolve()) widget_->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched == widget_ && (type == QEvent::ParentChange || type == QEvent::Polish || type == QEvent::Show) &&
        resolve()) {
      // Stops the retries, so the callback is connected only once.
      widget_->removeEventFilter(this);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool resolve() {
    const LocalizationScope* scope = LocalizationScope::nearest(widget_);
    if (!scope) return false;
    scope_ = scope;
    connect(scope, &LocalizationScope::changed, this, [this] {
      if (scope_) apply_(scope_->localizations());
    });
    // The signal reports later switches only, so the current language is applied here.
    apply_(scope->localizations());
    return true;
  }

  QWidget* widget_;
  std::function<void(const AppLocalizations&)> apply_;
  QPointer<const LocalizationScope> scope_;
};

}  // namespace

void followLanguage(QWidget* widget, std::function<void(const AppLocalizations&)> apply) {
  // The widget is the binding's parent and deletes it, so the callback may refer to the widget.
  new LanguageBinding(widget, std::move(apply));
}

}  // namespace quorindal
