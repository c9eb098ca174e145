#include "ui/shell/shell_root.h"

#include "core/ignoring_failure.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/app_root.h"
#include "ui/app/desktop_lifecycle.h"
#include "ui/app/keymap.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/settings_controller.h"
#include "ui/screens/update/app_updates_host.h"
#include "ui/shell/adaptive_shell.h"
#include "ui/shell/shell_shortcuts.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_platform.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QVBoxLayout>

namespace quorindal {
namespace {

// Qt 6.4 tells no colour scheme: a light window colour means a light desktop.
VoBrightness platformBrightness() {
  return QGuiApplication::palette().color(QPalette::Window).lightnessF() > 0.5 ? VoBrightness::light
                                                                               : VoBrightness::dark;
}

}  // namespace

ShellRoot::ShellRoot(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("shell-root"));
  ProviderScope::install(this, container);
  installStateOnWindow();
  // The window's texts and the engine's follow one language: the settings' choice, else the platform's.
  follow(this, localizationsProvider, [this](const AppLocalizations* localizations) {
    language_ = localizations;
    installLanguage();
  });
  follow(this, settingsProvider, &SettingsController::state, [this](const AppSettings& settings) {
    VoThemeService& themes = VoThemeService::instance();
    const AppTheme theme =
        buildAppTheme(colorsForThemeId(settings.appThemeId, platformBrightness()), VoDensity::desktop,
                      settings.monoLigatures, themes.theme().vo.motion.reduced, settings.uiFontFamily);
    if (!(theme == themes.theme())) themes.setTheme(theme);
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The first-run, unlock and damaged-vault screens, or the shell once the vault is open.
  QWidget* screens = buildRootView([](QWidget* under) { return new AdaptiveShell(under); }, this);
  // The update checks run for the whole window; a required update covers it all.
  updates_ = new AppUpdatesHost(screens);
  layout->addWidget(updates_);
  bindQuitShortcut();
}

// Primary+Q quits from every screen, locked or not; a focused terminal keeps Ctrl+Q for its
// shell (XON), so there it is Ctrl+Shift+Q, as for the shell's other Ctrl+letter shortcuts.
void ShellRoot::bindQuitShortcut() {
  const bool apple = isApplePlatform(this);
  const ShortcutActivator primaryQ{.trigger = LogicalKey('q'), .control = !apple, .meta = apple};
  const ShellEffect quit = [this] {
    try {
      ignoringFailure(container_.read(desktopLifecycleProvider)->requestQuit(false));
    } catch (const std::exception&) {
      // No desktop lifecycle in this container: nothing to quit through.
    }
  };
  auto* keys = new ShellShortcutDispatcher(this);
  keys->setTables({.normal = {{primaryQ, quit}}, .terminal = {{forFocusedTerminal(primaryQ), quit}}});
}

// The dialogs, sheets and toasts of the window are children of the window itself, which holds
// this root: the window carries the language too, so they speak it and follow a switch.
void ShellRoot::installLanguage() {
  if (!language_) return;
  LocalizationScope::install(this, *language_);
  if (window() != this) LocalizationScope::install(window(), *language_);
}

// The window's dialogs and sheets reach the state the same way.
void ShellRoot::installStateOnWindow() {
  if (window() != this) ProviderScope::install(window(), container_);
}

bool ShellRoot::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange) {
    installStateOnWindow();
    installLanguage();
  }
  return QWidget::event(event);
}

AppRoot* ShellRoot::appRoot() const { return findChild<AppRoot*>(); }

AdaptiveShell* ShellRoot::shell() const { return findChild<AdaptiveShell*>(); }

}  // namespace quorindal
