/*
 * Declares the strings of the settings screen so that several source files can share one object
 * for each. The wordings stand only in the matching source file, so a corrected translation leaves
 * this header unchanged. A new text needs both a declaration here and a definition there.
 */
#pragma once

// The texts of the settings screen.

#include "l10n/text.h"

namespace quorindal::settings_texts {

// Without extern, a const at namespace scope would be private to each source file that includes
// the header, and would need its initializer here.
extern const Text matchedToTheme;
extern const Text afterMinutes;
extern const Text paletteDark;
extern const Text paletteLight;
extern const Text fontBundled;
extern const Text fontSystem;
extern const Text neverLock;
extern const Text systemLanguage;
extern const Text filterAll;
extern const Text filterLight;
extern const Text filterDark;
extern const Text keepSession;
extern const Text terminateSession;
extern const Text ligatures;
extern const Text ligaturesDetail;
extern const Text editorShortcut;
extern const Text editorShortcutDetail;
extern const Text ephemeralKey;
extern const Text ephemeralKeyDetail;
extern const Text agentConfirm;
extern const Text agentConfirmDetail;
extern const Text title;
extern const Text theme;
extern const Text uiFont;
extern const Text terminal;
extern const Text palette;
extern const Text font;
extern const Text size;
extern const Text security;
extern const Text autoLock;
extern const Text sessions;
extern const Text whenTabClosed;
extern const Text keptNote;
extern const Text parc;
extern const Text groups;
extern const Text manageGroups;
extern const Text groupsNote;
extern const Text sessionLinks;
extern const Text language;
extern const Text shortcuts;
extern const Text about;
extern const Text bundledFonts;
extern const Text licences;

}  // namespace quorindal::settings_texts
