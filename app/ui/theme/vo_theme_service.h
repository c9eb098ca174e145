#pragma once

#include "ui/theme/app_theme.h"
#include "ui/theme/vo.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QVariantAnimation;
class QWidget;

namespace quorindal {

class VoProxyStyle;

// Holds the application's theme and the tokens shown right now. A new theme animates
// from whatever is shown over 200 ms (at once when the new theme reduces motion);
// changed() fires on every step, so watching widgets repaint with Vo::of.
class VoThemeService : public QObject {
  Q_OBJECT
 public:
  static constexpr int kAnimationMs = 200;

  // The process-wide service, created on first use with the "graphite" theme at the
  // desktop density.
  static VoThemeService& instance();

  // The tokens shown now, mid-animation included.
  const Vo& vo() const { return shown_.vo; }
  // The theme last set (the animation's target).
  const AppTheme& theme() const { return target_; }
  bool animating() const;

  void setTheme(const AppTheme& theme);

  // Whether the service also maps the theme onto the QApplication's style, palette and fonts
  // (on by default when a QApplication exists). Off for unit tests that only watch the tokens.
  // No application-wide style sheet is ever set: VoProxyStyle draws tooltips, menus and scroll
  // bars from the palette.
  void setAppliesToApplication(bool on);

 Q_SIGNALS:
  // The shown tokens changed (every animation step, and once when a theme is set).
  void changed();
  // A different target theme was set.
  void themeChanged();

 private:
  explicit VoThemeService(QObject* parent);
  void step(double t);
  void applyPalette();
  void applyStatic();
  void registerFamily(const QString& family);
  void registerTheRest();

  AppTheme from_;
  AppTheme target_;
  AppTheme shown_;
  QVariantAnimation* animation_;
  QPointer<VoProxyStyle> style_;
  bool appliesToApplication_;
  // The families registered before the first frame, in the first screens' weights only.
  QStringList earlyFamilies_;
};

// Repaints `widget` whenever the tokens it reads may have changed (the app theme, or the
// scope around it), and calls `onChange` (if given) first, e.g. to recompute a size hint.
// Ends with the widget.
void voWatch(QWidget* widget, std::function<void()> onChange = {});

}  // namespace quorindal
