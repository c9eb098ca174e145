#include "ui/theme/vo_theme_scope.h"

#include "ui/theme/vo_watcher.h"

#include <QHash>
#include <QWidget>

namespace quorindal {

namespace {
// The scopes by the widget each stands on: Vo::of asks at every ancestor of every widget that
// paints, and a hash lookup is far cheaper than QObject::property, which first compares the name
// with every property of the widget's classes (4% of a start's instructions went there). UI thread.
QHash<const QWidget*, VoThemeScope*>& scopes() {
  // Never destroyed: a widget that outlives the statics still takes its scope out on its way.
  static auto* byWidget = new QHash<const QWidget*, VoThemeScope*>;
  return *byWidget;
}

VoThemeScope* scopeOn(const QWidget* widget) { return scopes().isEmpty() ? nullptr : scopes().value(widget); }
// Watchers react (and repaint); the rest of the subtree is repainted as it is.
void repaintSubtree(QWidget* root) {
  VoWatcher::notifySubtree(root);
  root->update();
  for (QWidget* child : root->findChildren<QWidget*>()) child->update();
}

}  // namespace

VoThemeScope::VoThemeScope(QWidget* widget, const Vo& vo) : QObject(widget), widget_(widget), vo_(vo) {
  scopes().insert(widget, this);
  // Its widget deletes it among its children, before the widget's memory can serve another.
  connect(this, &QObject::destroyed, [widget] { scopes().remove(widget); });
}

VoThemeScope* VoThemeScope::install(QWidget* widget, const Vo& vo) {
  if (VoThemeScope* existing = scopeOn(widget)) {
    existing->setVo(vo);
    return existing;
  }
  auto* scope = new VoThemeScope(widget, vo);
  scope->setVo(vo);
  return scope;
}

void VoThemeScope::remove(QWidget* widget) {
  if (VoThemeScope* existing = scopeOn(widget)) {
    scopes().remove(widget);
    Q_EMIT existing->changed();
    delete existing;
    repaintSubtree(widget);
  }
}

const VoThemeScope* VoThemeScope::nearest(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (const VoThemeScope* scope = scopeOn(w)) return scope;
  }
  return nullptr;
}

void VoThemeScope::setVo(const Vo& vo) {
  vo_ = vo;
  repaintSubtree(widget_);
  Q_EMIT changed();
}

}  // namespace quorindal
