#pragma once

// The app lock's cover, its settings row and the names of the kinds of local authentication.

#include "l10n/text.h"

namespace quorindal::app_lock_texts {

extern const Text title;
extern const Text body;
extern const Text unlockWith;
extern const Text useMasterPassword;
extern const Text reason;
extern const Text faceId;
extern const Text touchId;
extern const Text windowsHello;
extern const Text fingerprint;
extern const Text deviceCode;
extern const Text settingLabel;
extern const Text settingEveryReturn;
extern const Text settingAfterMinutes;
extern const Text settingNever;
extern const Text settingHint;
extern const Text passwordBody;
extern const Text passwordLabel;
extern const Text passwordUnlock;
extern const Text passwordCancel;
extern const Text wrongPassword;
extern const Text tooManyAttempts;

}  // namespace quorindal::app_lock_texts
