/*
 * Declares the texts of the link, remote access and sharing screens, grouped by screen, so that
 * views name a constant and not a string. Keys and wording live in links_texts.cpp, and a new text
 * needs both a declaration here and a definition there. The names in braces after a declaration
 * are the values a caller has to supply, and they must match the braces in both languages. The
 * extern matters: a plain const at namespace scope would be private to each file that includes
 * this.
 */
#pragma once

#include "l10n/text.h"

namespace quorindal::links_texts {

extern const Text signatureRequested;
extern const Text signatureBody;  // {requester} {key} {fingerprint} {target}
extern const Text refuse;
extern const Text allow;

}  // namespace quorindal::links_texts

namespace quorindal::links_texts {

extern const Text reasonUnknown;
extern const Text agentForwarding;
extern const Text ephemeralKey;
extern const Text installing;
extern const Text activeUntil;  // {time}
// Also stands alone as the badge's text while links are changing.
extern const Text revoking;
extern const Text revoked;
extern const Text failedExpiresAt;       // {time}
extern const Text failedBecause;         // {reason}
extern const Text linkActive;            // {aliases}
extern const Text linkFailed;            // {reason}
extern const Text revocationIncomplete;  // {time}
extern const Text linksRevoked;
extern const Text linkMenu;

}  // namespace quorindal::links_texts

namespace quorindal::links_texts {

extern const Text sheetTitle;
extern const Text sheetIntro;  // {title}
extern const Text thisDevice;
extern const Text thisDeviceDetail;
extern const Text noVerifiedHost;
extern const Text legendAgent;
extern const Text legendEphemeral;
extern const Text duration;
extern const Text hours;  // {n}
extern const Text linkButton;
extern const Text linkTargets;  // {n}
extern const Text alias;
extern const Text hintLine;   // {time} {aliases}
// The badge's text when no change is under way; {n} is the active link count.
extern const Text linkCount;  // {n}
extern const Text hostKeyNotPinned;
extern const Text revokeAll;

}  // namespace quorindal::links_texts

namespace quorindal::links_texts {

extern const Text presenceReason;  // {device}

}  // namespace quorindal::links_texts

// Remote access settings
namespace quorindal::links_texts {

extern const Text remoteAccess;
extern const Text remoteAccessDescription;
extern const Text mirrorRemote;
extern const Text mirrorRemoteDescription;
extern const Text signInToTurnOn;
extern const Text sshServerOff;
extern const Text openRemoteLogin;
extern const Text cannotWriteAuthorizedKeys;
extern const Text authorizingDevices;
extern const Text installTmuxNote;
extern const Text installTmux;
extern const Text copyCommand;  // {command}
extern const Text commandCopied;
extern const Text tmuxInstalled;
extern const Text installFailed;
extern const Text reachable;
// Takes {count}, which also decides between the singular and the plural form; its type differs
// from the other texts for that reason.
extern const CountedText reachableSessions;
extern const Text connectingToRelay;
extern const Text relayUnreachable;
extern const Text relayClosed;  // {code}
extern const Text relayUnavailable;
// The wording speaks of two-factor authentication in general, though the name says Totp.
extern const Text remoteAccessNeedsTotp;

// Local share

extern const Text localOnly;
extern const Text shared;
extern const Text notShared;
extern const Text noMultiplexer;
extern const Text sshdOff;
extern const Text notSharedYet;
extern const Text authorizeMyDevicesAction;
extern const Text sharedThrough;  // {name}
extern const Text shareThisDevice;
extern const Text removeAuthorization;
extern const Text authorizationRemoved;
extern const Text devicesAuthorized;
extern const Text authorizeMyDevices;
extern const Text authorizeExplanation;
extern const Text keyToAuthorize;
extern const Text oneKeyPerDevice;
extern const Text lineAdded;
extern const Text cancel;
extern const Text authorize;
extern const Text sshServerCommandCopied;

}  // namespace quorindal::links_texts
