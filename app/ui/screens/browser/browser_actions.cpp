/*
 * Picks between the built-in browser and the system opener, then fills the tab list before showing
 * the browser. The services a path needs are read before its first co_await, so state is not used
 * after a suspension.
 */
#include "ui/screens/browser/browser_actions.h"

#include "ui/app/browser_prefs.h"
#include "ui/app/browser_providers.h"
#include "ui/app/nav_controller.h"
#include "ui/app/providers.h"
#include "web/browser_tabs.h"
#include "web/web_host.h"

#include <QUrl>

namespace quorindal {

QCoro::Task<void> openBrowserPage(ProviderContainer& state, std::optional<QString> url) {
  const std::shared_ptr<WebHost> host = state.read(webHostProvider);
  if (url && !host->supported()) {
    const QUrl parsed(*url, QUrl::StrictMode);
    // Strict parsing: a malformed address ends here and nothing opens.
    if (!parsed.isValid()) co_return;
    const std::shared_ptr<UrlOpener> opener = state.read(urlOpenerProvider);
    QCoro::Task<bool> opening = (*opener)(parsed);
    co_await std::move(opening);
    co_return;
  }
  const std::shared_ptr<BrowserTabs> tabs = state.read(browserTabsProvider);
  const std::shared_ptr<BrowserPrefs> prefs = state.read(browserPrefsProvider);
  const std::shared_ptr<NavController> nav = state.read(navProvider);
  if (tabs->state().value().pages.isEmpty()) {
    QCoro::Task<bool> restoring = prefs->restoreTabs(*tabs);
    const bool restored = co_await std::move(restoring);
    if (!restored && !url) tabs->newTab();
  } else {
    prefs->markRestored();
  }
  // Comes after the restore, because a tab added earlier would make the page list non-empty and
  // the saved tabs would be skipped.
  if (url) tabs->newTab(true, *url);
  nav->openBrowser();
}

}  // namespace quorindal
