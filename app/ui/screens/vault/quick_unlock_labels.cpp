/*
 * Turns a mode and an authenticator kind into translated text for the widget that will show it.
 * Where both are taken, the mode is tested first and the kind only chooses among the
 * authenticator's wordings. A kind without a name of its own leaves the switch and gets the
 * general text after it. The two reason functions return nothing unless the device report is
 * present and says no.
 */
#include "ui/screens/vault/quick_unlock_labels.h"

#include "ui/screens/vault/vault_texts.h"

namespace quorindal {

using namespace vault_texts;

// The kind is not read for off or automatic: automatic with faceId still gives modeAutomatic,
// while authenticator with none gives modeBiometrics.
QString quickUnlockModeLabel(const QWidget* widget, QuickUnlockMode mode, QuickUnlockKind kind) {
  if (mode == QuickUnlockMode::off) return say(widget, modePassword);
  if (mode == QuickUnlockMode::automatic) return say(widget, modeAutomatic);
  switch (kind) {
    case QuickUnlockKind::faceId:
      return say(widget, modeFaceId);
    case QuickUnlockKind::touchId:
      return say(widget, modeTouchId);
    case QuickUnlockKind::windowsHello:
      return say(widget, modeWindowsHello);
    case QuickUnlockKind::fingerprint:
      return say(widget, modeFingerprint);
    case QuickUnlockKind::deviceCredential:
      return say(widget, modeDeviceCode);
    case QuickUnlockKind::none:
      break;
  }
  return say(widget, modeBiometrics);
}

QString quickUnlockModeBody(const QWidget* widget, QuickUnlockMode mode) {
  switch (mode) {
    case QuickUnlockMode::off:
      return say(widget, modeBodyOff);
    case QuickUnlockMode::authenticator:
      return say(widget, modeBodyAuthenticator);
    case QuickUnlockMode::automatic:
      break;
  }
  // Automatic breaks out of the switch to reach this line, so the function returns a text for
  // every value.
  return say(widget, modeBodyAutomatic);
}

QString unlockWithLabel(const QWidget* widget, QuickUnlockKind kind) {
  switch (kind) {
    case QuickUnlockKind::faceId:
      return say(widget, unlockWithFaceId);
    case QuickUnlockKind::touchId:
      return say(widget, unlockWithTouchId);
    case QuickUnlockKind::windowsHello:
      return say(widget, unlockWithWindowsHello);
    case QuickUnlockKind::fingerprint:
      return say(widget, unlockWithFingerprint);
    case QuickUnlockKind::deviceCredential:
      return say(widget, unlockWithDeviceCode);
    case QuickUnlockKind::none:
      break;
  }
  return say(widget, unlockWithBiometrics);
}

// Only automatic is set apart, so off has no wording here and would be named by its kind.
QString enableModeLabel(const QWidget* widget, QuickUnlockMode mode, QuickUnlockKind kind) {
  if (mode == QuickUnlockMode::automatic) return say(widget, enableAutomatic);
  switch (kind) {
    case QuickUnlockKind::faceId:
      return say(widget, enableFaceId);
    case QuickUnlockKind::touchId:
      return say(widget, enableTouchId);
    case QuickUnlockKind::windowsHello:
      return say(widget, enableWindowsHello);
    case QuickUnlockKind::fingerprint:
      return say(widget, enableFingerprint);
    case QuickUnlockKind::deviceCredential:
      return say(widget, enableDeviceCode);
    case QuickUnlockKind::none:
      break;
  }
  return say(widget, enableQuickUnlock);
}

std::optional<QString> quickUnlockUnavailableReason(const QWidget* widget, const std::optional<QuickUnlockInfo>& info) {
  // An empty report means not known yet, which must not read as unavailable, so it gives no
  // reason.
  if (info && !info->available()) return say(widget, noAuthenticator);
  return std::nullopt;
}

std::optional<QString> quickUnlockAutomaticUnavailableReason(const QWidget* widget,
                                                             const std::optional<QuickUnlockInfo>& info) {
  if (info && !info->automaticAvailable()) return say(widget, keychainUnavailable);
  return std::nullopt;
}

}  // namespace quorindal
