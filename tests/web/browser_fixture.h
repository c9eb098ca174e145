#pragma once

// The browser on a real (off-the-record) Chromium profile, in a shown window under a state
// container whose preferences live in memory, and our small web server on 127.0.0.1.

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/test_web_server.h"
#include "ui/app/app_state_fixture.h"
#include "ui/app/browser_prefs.h"
#include "ui/app/browser_providers.h"
#include "ui/app/keymap_state.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/browser/browser_screen.h"
#include "web/browser_tabs.h"
#include "web/inapp_web_host.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorindal::test {

class BrowserFixture : public ::testing::Test {
 protected:
  BrowserFixture() {
    container = std::make_unique<ProviderContainer>(QList<ProviderContainer::Override>{
        ProviderContainer::overrideWithValue(preferenceStoreProvider,
                                             std::shared_ptr<PreferenceStore>(&prefs, [](auto*) {})),
        ProviderContainer::overrideWithValue(webHostProvider, std::static_pointer_cast<WebHost>(host)),
        ProviderContainer::overrideWithValue(keymapProvider, std::make_shared<KeymapState>(deviceSettings)),
    });
    window = std::make_unique<QWidget>();
    window->resize(1100, 800);
    ProviderScope::install(window.get(), *container);
    LocalizationScope::install(window.get(), lookupAppLocalizations(QLocale(QStringLiteral("en"))));
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    screen = new BrowserScreen(window.get());
    layout->addWidget(screen);
    window->show();
  }
  ~BrowserFixture() override {
    // The views go before the profile they were made on.
    window.reset();
    container.reset();
  }

  BrowserTabs& tabs() { return *container->read(browserTabsProvider); }
  BrowserPrefs& browserPrefs() { return *container->read(browserPrefsProvider); }
  QString stored(const QString& name) const { return prefs.values.value(LocalPrefs::keyOf(name)).toString(); }

  // Waits until a new tab has finished its first load, of an address ending in `path`.
  static bool loaded(WebPage& page, const QString& path, int ms = 15000) {
    return QTest::qWaitFor(
        [&] { return !page.loading.value() && page.progress.value() == 100 && page.url.value().endsWith(path); }, ms);
  }
  // Runs `start`, then waits until the page finishes a load of an address ending in `path`.
  static bool loads(WebPage& page, const QString& path, const std::function<void()>& start, int ms = 15000) {
    int finished = 0;
    const QMetaObject::Connection link = QObject::connect(&page.loading, &NotifierSignals::changed, [&] {
      if (!page.loading.value()) ++finished;
    });
    start();
    const bool done =
        QTest::qWaitFor([&] { return finished > 0 && !page.loading.value() && page.url.value().endsWith(path); }, ms);
    QObject::disconnect(link);
    return done;
  }
  // The page's console, for failure messages.
  static std::string consoleOf(const WebPage& page) {
    QStringList lines;
    for (const ConsoleEntry& e : page.console.value()) lines << QString::number(int(e.level)) + ": " + e.message;
    return lines.join(QLatin1Char('\n')).toStdString();
  }
  static QString eval(WebPage& page, const QString& script) {
    if (!page.engine()) return {};
    return runTask(page.engine()->evaluate(script)).value_or(QStringLiteral("<none>"));
  }

  TestWebServer server;
  FakePreferenceStore prefs;
  Notifier<DeviceSettings> deviceSettings;
  std::shared_ptr<InAppWebHost> host = std::make_shared<InAppWebHost>();
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<QWidget> window;
  BrowserScreen* screen = nullptr;
};

}  // namespace quorindal::test
