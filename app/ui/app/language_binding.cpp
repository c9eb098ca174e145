#include "ui/app/language_binding.h"

#include "l10n/localization_scope.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace quorindal {

namespace {

class LanguageBinding : public QObject {
 public:
  LanguageBinding(QWidget* widget, std::function<void()> apply)
      : QObject(widget), widget_(widget), apply_(std::move(apply)) {
    if (!attach()) widget_->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type == QEvent::ParentChange || type == QEvent::Show || type == QEvent::Polish) && attach()) {
      widget_->removeEventFilter(this);
      apply_();
    }
    return false;
  }

 private:
  bool attach() {
    const LocalizationScope* scope = LocalizationScope::nearest(widget_);
    if (!scope) return false;
    connect(scope, &LocalizationScope::changed, this, [this] { apply_(); });
    return true;
  }

  QWidget* widget_;
  std::function<void()> apply_;
};

}  // namespace

void followLanguage(QWidget* widget, std::function<void()> apply) { new LanguageBinding(widget, std::move(apply)); }

}  // namespace quorindal
