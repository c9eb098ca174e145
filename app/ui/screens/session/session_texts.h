/*
 * Declares the texts so that screens can name one by identifier and look up its words in the
 * language in effect when they show it. The definitions are in session_texts.cpp, and a name that
 * is used but not defined there fails at link time.
 */
#pragma once

// The texts of the session view, the terminal pane and the connection's chrome (host-key
// prompt, reconnect banner, connection progress, session menu).

#include "l10n/text.h"

namespace quorindal::session_texts {

// Takes {endpoint}.
extern const Text connectingTo;
extern const Text noPersistence;
extern const Text sessionClosed;
extern const Text sessionInterrupted;
extern const Text retry;
extern const Text close;
extern const Text copy;
extern const Text paste;
extern const Text selectAll;

extern const Text unknownHostKey;
// Takes {target}.
extern const Text firstConnection;
// Takes {target} and {date}.
extern const Text keyDiffers;
extern const Text refuse;
extern const Text trustAndContinue;
extern const Text keyBlocked;
extern const Text recorded;
extern const Text presented;
extern const Text understandRisk;
extern const Text keepBlocked;
extern const Text forgetOldKey;
extern const Text noNetwork;
extern const Text inputPaused;
extern const Text findingPath;
extern const Text openingRelay;
extern const Text sshHandshaking;
extern const Text authenticating;
extern const Text openingShell;
extern const Text noPathAnswered;
extern const Text relayName;
extern const Text pathName;
extern const Text probeWaiting;
extern const Text probeTrying;
extern const Text probeAnswered;
extern const Text probeSkipped;
extern const Text stepRelay;
extern const Text stepHandshake;
extern const Text stepAuthentication;
extern const Text sessionName;
// Takes {name}, the name the session falls back to.
extern const Text emptyDefaultName;
extern const Text save;
extern const Text renameSession;
extern const Text newSessionOnHost;
extern const Text editHost;
// Takes {devices}, a single string with the names already joined.
extern const Text alsoOpenOn;
extern const Text noMultiplexerOn;  // {title}
}  // namespace quorindal::session_texts
