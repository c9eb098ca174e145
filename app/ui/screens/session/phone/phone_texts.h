#pragma once

// The texts of the phone session screens: the sessions page, the pager, its session sheet and
// the compose bar.

#include "l10n/text.h"

namespace quorindal::phone_texts {

extern const Text sessions;
extern const Text noOpenSession;
extern const Text pickAHost;
extern const Text library;
extern const Text previousSessions;
extern const Text onOtherDevices;
extern const Text keptSessions;
extern const Text close;
extern const Text composePlaceholder;
extern const Text history;
extern const Text send;
extern const Text noCommandYet;
extern const Text back;
extern const Text moreOptions;
extern const Text alsoOpenOn;
extern const Text reconnectNow;
extern const Text largerText;
extern const Text smallerText;
extern const Text defaultSize;
extern const Text connectVia;
extern const Text sendFile;
extern const Text files;
extern const Text link;
extern const Text thisDevice;

}  // namespace quorindal::phone_texts
