#pragma once

// The embedded browser's providers: the web host (its profile keeps its storage in the support
// folder; tests override it with an off-the-record one), what the browser remembers, and the
// open tabs. Beside providers.h, so that the many screens that read that one are not rebuilt
// for the browser's.

#include "ui/app/provider_container.h"

namespace quorindal {

class BrowserPrefs;
class BrowserTabs;
class WebHost;

extern const Provider<WebHost> webHostProvider;
extern const Provider<BrowserPrefs> browserPrefsProvider;
extern const Provider<BrowserTabs> browserTabsProvider;

}  // namespace quorindal
