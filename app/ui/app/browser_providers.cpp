/*
 * Builds the web host, the browser's memory and its tabs, and ties their lifetimes together. The
 * tabs use the memory through a raw pointer, and both take a plain reference to the clock, so the
 * deleters hold what their object depends on.
 */
#include "ui/app/browser_providers.h"

#include "core/support_folder.h"
#include "ui/app/browser_prefs.h"
#include "ui/app/local_prefs.h"
#include "ui/app/providers.h"
#include "web/browser_tabs.h"
#include "web/lazy_web_host.h"

namespace quorindal {

const Provider<WebHost> webHostProvider("webHostProvider", [](ProviderRef&) {
  const QString storage = supportFolderPath();
  return std::static_pointer_cast<WebHost>(
      std::make_shared<LazyWebHost>([storage] { return loadInAppWebHost(storage); }));
});

const Provider<BrowserPrefs> browserPrefsProvider("browserPrefsProvider", [](ProviderRef& ref) {
  const std::shared_ptr<LocalPrefs> prefs = ref.watch(localPrefsProvider);
  const std::shared_ptr<Clock> clock = ref.watch(clockProvider);
  // The deleter's captures keep the preferences and the clock alive until the object is deleted.
  return std::shared_ptr<BrowserPrefs>(new BrowserPrefs(*prefs, *clock), [prefs, clock](BrowserPrefs* p) { delete p; });
});

const Provider<BrowserTabs> browserTabsProvider("browserTabsProvider", [](ProviderRef& ref) {
  const std::shared_ptr<BrowserPrefs> prefs = ref.watch(browserPrefsProvider);
  const std::shared_ptr<Clock> clock = ref.watch(clockProvider);
  auto* tabs = new BrowserTabs(*clock);
  tabs->setMemory(prefs.get());
  // Holding prefs here keeps the pointer given to setMemory valid while the tabs exist.
  return std::shared_ptr<BrowserTabs>(tabs, [prefs, clock](BrowserTabs* t) { delete t; });
});

}  // namespace quorindal
