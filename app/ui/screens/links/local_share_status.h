#pragma once

// Whether the terminals of this computer can be resumed from the user's other devices, in one
// line with the action that changes it: compact under a local terminal, full size in the editor
// of the host that stands for this computer. Also the two operations behind its actions,
// authorizing and removing the authorization, which answer what the user is told.

#include "ssh/links/local_share_info.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

namespace quorindal {

class AppLocalizations;
class DeviceSettingsController;
class LocalShareActions;
class RemoteAccessActions;
class VoButton;
class VoIconView;
class VoLinkButton;
class VoText;

enum class LocalShareIcon { none, info, lock, otherDevices, devices };
enum class LocalShareAction { none, openRemoteLogin, authorize, remove };

struct LocalShareStatusLook {
  bool visible = false;
  LocalShareIcon icon = LocalShareIcon::none;
  QString text;
  LocalShareAction action = LocalShareAction::none;
  QString actionLabel;
};

// `shareable`: a local multiplexer holds the terminal (or, in the host editor, one is present).
LocalShareStatusLook localShareStatusLook(const AppLocalizations& l10n, const LocalShareInfo& info, bool shareable);

// What authorizing or removing ended with; each but `done` is told in a toast.
enum class LocalShareOutcome { authorized, removed, sshdOff, cannotWrite };
QString localShareOutcomeText(const AppLocalizations& l10n, LocalShareOutcome outcome);

// Authorizes the account's devices (no key) or one vault key. A vault failure is an outcome;
// any other failure passes on.
QCoro::Task<LocalShareOutcome> authorizeLocalShare(std::shared_ptr<LocalShareActions> share,
                                                   std::optional<QString> keyId);
// Turns remote access off for this device first (the setting, then the listener where one
// exists), since devices reach this computer through the lines the revocation deletes; then
// revokes. A vault failure in any step is `cannotWrite`; any other failure passes on.
QCoro::Task<LocalShareOutcome> removeLocalShareAuthorization(std::shared_ptr<LocalShareActions> share,
                                                             std::shared_ptr<RemoteAccessActions> remote,
                                                             std::shared_ptr<DeviceSettingsController> settings);

class LocalShareStatus : public QWidget {
  Q_OBJECT

 public:
  LocalShareStatus(std::shared_ptr<LocalShareActions> share, bool compact, QWidget* parent = nullptr);

  void setInfo(const LocalShareInfo& info, bool shareable);
  const LocalShareStatusLook& look() const { return look_; }
  // The action as the user presses it: the link in the compact form, the button in the full one.
  QWidget* actionWidget() const;

  QCoro::Task<void> openRemoteLogin();
  QCoro::Task<void> removeAuthorization();

 private:
  void refreshLook();
  void run();

  std::shared_ptr<LocalShareActions> share_;
  bool compact_;
  LocalShareInfo info_;
  bool shareable_ = false;
  LocalShareStatusLook look_;
  VoIconView* icon_ = nullptr;
  VoText* text_ = nullptr;
  VoLinkButton* link_ = nullptr;
  VoButton* button_ = nullptr;
};

}  // namespace quorindal
