/*
 * Declares the texts defined in integrations_texts.cpp, shared by the files that show them. A text
 * added here needs its definition there, and the definition needs this declaration to be visible
 * outside its own file. Renaming a constant leaves its identifier string untouched, so that has to
 * be changed by hand.
 */
#pragma once

// The texts of the settings' integrations: the section, its rows and the API key dialog.

#include "l10n/text.h"

namespace quorindal::integrations_texts {

extern const Text title;
extern const Text intro;
extern const Text noKeyCli;
extern const Text noKeyZai;
extern const Text keySaved;
extern const Text addKey;
extern const Text replace;
extern const Text remove;
extern const Text removeTitle;
extern const Text removeBody;
extern const Text cancel;
extern const Text keyTitle;
extern const Text keyIntro;
extern const Text keyCreate;
extern const Text keyLabel;
extern const Text keyNote;
extern const Text save;
extern const Text checking;
extern const Text rejects;
extern const Text unreachable;
extern const Text githubNotConnected;
extern const Text githubConnect;
extern const Text githubAddAccount;
extern const Text githubDisconnect;
extern const Text githubDisconnectTitle;
extern const Text githubDisconnectBody;

}  // namespace quorindal::integrations_texts
