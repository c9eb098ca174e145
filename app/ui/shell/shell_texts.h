#pragma once

// The shell's texts: the places of the application, the rail's and the palette's words, and the
// answers of its confirmations.

#include "l10n/text.h"

namespace quorindal::shell_texts {

extern const Text sessions;
extern const Text library;
extern const Text editor;
extern const Text data;
extern const Text browser;
extern const Text vault;
extern const Text settings;
extern const Text librarySection;  // the top bar's title on a hosts section
extern const Text libraryHint;
extern const Text openLibrary;
extern const Text openSettings;
extern const Text cancel;
extern const Text terminate;
extern const Text terminateSessionTitle;
extern const Text terminateSessionBody;

// The rail.
extern const Text railUngrouped;
extern const Text railDirectHosts;
extern const Text railLocal;
extern const Text railNoVault;
extern const Text railVaultLocked;
extern const Text railUnlocking;
extern const Text railVaultUnlocked;
extern const Text railCollapse;
extern const Text railExpand;
extern const Text railOpen;
extern const Text railNoOpenSession;
extern const Text railPreviousSessions;
extern const Text railThisDevice;
extern const Text railKeptSessions;
extern const Text railOtherDevices;

// Another device's session.
extern const Text resumeFrom;  // {title}, {device}
extern const Text resumeHere;
extern const Text notResumable;
extern const Text staleSession;
extern const Text sessionLinks;  // {aliases}
extern const Text removeRecord;
extern const Text withoutMultiplexer;

// The palette's actions.
extern const Text paletteSessionFiles;
extern const Text paletteNewGroup;
extern const Text paletteManageGroups;

}  // namespace quorindal::shell_texts
