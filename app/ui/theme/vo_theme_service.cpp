#include "ui/theme/vo_theme_service.h"

#include "core/after_first_frame.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/font_registry.h"
#include "ui/theme/vo_proxy_style.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/theme/vo_watcher.h"

#include <QApplication>
#include <QPointer>
#include <QToolTip>
#include <QVariantAnimation>
#include <QWidget>

namespace quorindal {

VoThemeService& VoThemeService::instance() {
  static QPointer<VoThemeService> service;
  if (!service) service = new VoThemeService(QCoreApplication::instance());
  return *service;
}

VoThemeService::VoThemeService(QObject* parent)
    : QObject(parent),
      from_(buildAppTheme(colorsForThemeId(QStringLiteral("graphite"), VoBrightness::dark), VoDensity::desktop, true,
                          false, QStringLiteral("Geist"))),
      target_(from_),
      shown_(from_),
      animation_(new QVariantAnimation(this)),
      appliesToApplication_(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
  animation_->setStartValue(0.0);
  animation_->setEndValue(1.0);
  animation_->setDuration(kAnimationMs);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    // The last step arrives through finished(), once.
    const double t = value.toDouble();
    if (animation_->state() == QAbstractAnimation::Running && t < 1.0) step(t);
  });
  // The family in effect must be known before the first text is laid out; its other weights and
  // the other bundled families (for settings, terminals, the editor) once the first frame is shown.
  registerFamily(from_.vo.type.fontFamily);
  afterFirstFrame(this, [this] { registerTheRest(); });
  connect(animation_, &QVariantAnimation::finished, this, [this] { step(1.0); });
  if (appliesToApplication_) applyStatic();
}

bool VoThemeService::animating() const { return animation_->state() == QAbstractAnimation::Running; }

void VoThemeService::setTheme(const AppTheme& theme) {
  if (theme == target_) return;
  registerFamily(theme.vo.type.fontFamily);
  animation_->stop();
  from_ = shown_;
  target_ = theme;
  Q_EMIT themeChanged();
  if (theme.vo.motion.reduced) {
    step(1.0);
    return;
  }
  animation_->start();
}

void VoThemeService::step(double t) {
  // The end state is the target itself, not an interpolation that rounds near it.
  shown_ = t >= 1.0 ? target_ : from_.lerp(target_, t);
  if (appliesToApplication_) {
    if (t >= 1.0) {
      applyStatic();
    } else {
      applyPalette();
    }
  }
  Q_EMIT changed();
}

void VoThemeService::applyPalette() {
  const QPalette palette = shown_.palette();
  QApplication::setPalette(palette);
  // A tooltip keeps a palette of its own, the one shown too.
  QToolTip::setPalette(palette);
}

void VoThemeService::applyStatic() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return;
  if (!style_) {
    style_ = new VoProxyStyle();
    QApplication::setStyle(style_);
  }
  style_->setIconSize(shown_.iconSize());
  applyPalette();
  // The application font first: setting it forgets the fonts of the classes.
  QApplication::setFont(shown_.font());
  QApplication::setFont(shown_.toolTipFont(), "QTipLabel");
  QApplication::setFont(shown_.menuFont(), "QMenu");
}

void VoThemeService::registerFamily(const QString& family) {
  if (!holdingUntilFirstFrame()) {
    registerBundledFamily(family);
    return;
  }
  registerBundledFamily(family, firstScreenWeights());
  if (!earlyFamilies_.contains(family)) earlyFamilies_.append(family);
}

void VoThemeService::registerTheRest() {
  const QStringList families = registerBundledFonts();
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  // Qt matches a font anew on its next use, but a widget shown with a stand-in (another family,
  // a bold drawn from the regular) keeps its size and its picture until told.
  for (QWidget* widget : QApplication::allWidgets()) {
    const QFont font = widget->font();
    if (!families.contains(font.family())) continue;
    if (earlyFamilies_.contains(font.family()) && firstScreenWeights().contains(font.weight())) continue;
    QEvent change(QEvent::FontChange);
    QCoreApplication::sendEvent(widget, &change);
  }
}

void VoThemeService::setAppliesToApplication(bool on) {
  appliesToApplication_ = on;
  if (on) applyStatic();
}

void voWatch(QWidget* widget, std::function<void()> onChange) {
  auto* watcher = new VoWatcher(widget, std::move(onChange));
  QObject::connect(&VoThemeService::instance(), &VoThemeService::changed, watcher, [widget, watcher] {
    // A scoped subtree keeps its own tokens; its scope notifies it when they change.
    if (VoThemeScope::nearest(widget)) return;
    watcher->notify();
  });
}

}  // namespace quorindal
