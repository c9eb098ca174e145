#pragma once

// The app lock's gate over an empty content, filling `window`, under `container` and in
// `language`, with motion reduced: what the app lock tests look at.

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/app_lock.h"
#include "ui/app/provider_container.h"
#include "ui/app/provider_scope.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/widgets/widget_test_support.h"

#include <QVBoxLayout>

namespace quorindal::test {

inline AppLockGate* showAppLockGate(TestWindow& window, ProviderContainer& container,
                                    const AppLocalizations& language) {
  ProviderScope::install(&window, container);
  LocalizationScope::install(&window, language);
  Vo vo = Vo::of(&window);
  vo.motion.reduced = true;
  VoThemeScope::install(&window, vo);
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* gate = new AppLockGate(new QWidget, &window);
  layout->addWidget(gate);
  return gate;
}

}  // namespace quorindal::test
