#pragma once

// The texts needed outside any screen: the tray and dock menus.

#include "l10n/text.h"

namespace quorindal::app_texts {

extern const Text trayShowApp;
extern const Text trayQuitApp;
extern const Text actionLocalTerminal;
extern const Text actionNewConnection;
extern const Text editorSessionPrefix;
extern const Text trayNoSession;

}  // namespace quorindal::app_texts
