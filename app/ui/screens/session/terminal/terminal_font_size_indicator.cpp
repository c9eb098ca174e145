/*
 * Keeps a small label in step with the terminal font size of the device settings. Each delivered
 * size rewrites the text, and a real change also shows the label and starts the single-shot timer
 * that hides it. A pinch brackets itself with hold() and hideLater(): the first stops the timer
 * and keeps the label up, the second hands it back to the timer.
 */
#include "ui/screens/session/terminal/terminal_font_size_indicator.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/device_settings.h"
#include "ui/app/provider_binding.h"
#include "ui/app/providers.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"

namespace quorindal {

QString terminalFontSizeText(double size, bool french) {
  return fontSizeNumber(french ? QStringLiteral(",") : QStringLiteral("."), size) + QStringLiteral(" pt");
}

TerminalFontSizeIndicator::TerminalFontSizeIndicator(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("font-size-indicator"));
  setTextFormat(Qt::PlainText);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
  hideTimer_.setSingleShot(true);
  hideTimer_.setInterval(kHideMs);
  connect(&hideTimer_, &QTimer::timeout, this, [this] {
    if (!holding_) hide();
  });
  voWatch(this, [this] { restyle(); });
  restyle();
  followLanguage(this, [this](const AppLocalizations& l10n) {
    french_ = l10n.isFrench();
    setText(terminalFontSizeText(size_, french_));
  });
  follow(this, deviceSettingsProvider, &DeviceSettingsController::terminalFontSize, [this](double size) {
    // The first value delivered is not a change, so shownOnce_ keeps the label hidden at start.
    // The comparison has to come before showSize, which overwrites size_.
    const bool changed = shownOnce_ && size != size_;
    shownOnce_ = true;
    showSize(size);
    // The zoom keys change the size without a pinch: show it for a moment.
    if (changed && !holding_) {
      show();
      raise();
      hideLater();
    }
  });
}

void TerminalFontSizeIndicator::showSize(double size) {
  size_ = size;
  setText(terminalFontSizeText(size_, french_));
  // The label sits in no layout, so it must be fitted to its new text here.
  adjustSize();
}

void TerminalFontSizeIndicator::hold() {
  holding_ = true;
  hideTimer_.stop();
  show();
  raise();
}

void TerminalFontSizeIndicator::hideLater() {
  holding_ = false;
  // Starting a running timer restarts it, so quick zoom steps keep the label up until kHideMs
  // after the last one.
  hideTimer_.start();
}

void TerminalFontSizeIndicator::restyle() {
  const Vo vo = Vo::of(this);
  QFont font = vo.type.mono(vo.type.sizeSm()).font();
  setFont(font);
  setStyleSheet(QStringLiteral("QLabel#font-size-indicator { color: %1; background: %2; border: 1px solid %3;"
                               " border-radius: %4px; padding: 4px 12px; }")
                    .arg(vo.colors.ink.name(), vo.colors.raised.name(), vo.colors.line.name())
                    .arg(VoRadius::control));
  adjustSize();
}

}  // namespace quorindal
