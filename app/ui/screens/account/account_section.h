#pragma once

// The account area of the vault page: optional, it creates an account or signs in, takes the
// e-mailed code, asks to sign in again after an expired session and, signed in, shows the
// account, its sync, two-factor authentication, notifications, devices and deletion. The
// logic is AccountSectionController's.

#include "api/account_service.h"
#include "core/lifetime.h"
#include "core/timestamp.h"

#include <QHash>
#include <QWidget>

namespace quorindal {

class AccountSectionController;
class GoogleSignInBlock;
class VoButton;
class VoLinkButton;
class VoCheckbox;
class VoIconView;
class VoSwitch;
class VoText;
class VoTextField;
template <typename T>
class VoSegmented;

class AccountSection : public QWidget {
  Q_OBJECT

 public:
  explicit AccountSection(QWidget* context, QWidget* parent = nullptr);
  ~AccountSection() override { life_.end(); }

  AccountSectionController* controller() const { return controller_; }

 private:
  QWidget* buildForm(QWidget* context);
  QWidget* buildAwaiting();
  QWidget* buildSignedIn();
  void refresh();
  void refreshSignedIn();
  void refreshDevices();
  QWidget* deviceRow(const AccountDevice& device);
  void tellDevice(QWidget* row, const AccountDevice& device);
  void submit();
  void confirmDeletion();
  void openRecovery();

  std::shared_ptr<AccountService> account_;
  Timestamp now_;  // what the last sync's age is read against
  AccountSectionController* controller_;
  QList<AccountDevice> shownDevices_;
  QHash<QString, QWidget*> deviceRows_;  // by device id, each showing its device in shownDevices_
  bool devicesShown_ = false;

  // The forms.
  QWidget* form_;
  QWidget* expiredBox_;
  VoSegmented<bool>* mode_;
  VoText* derivationNote_;
  VoTextField* email_;
  VoTextField* password_;
  VoTextField* code_;
  VoButton* submit_;
  bool offersRecovery_ = false;
  VoLinkButton* lost_ = nullptr;
  GoogleSignInBlock* google_ = nullptr;
  bool googleBusy_ = false;
  QWidget* awaiting_;
  VoText* codeSentTo_;
  VoTextField* emailCode_;
  VoButton* verify_;

  // The signed-in view.
  QWidget* signedIn_;
  VoText* signedInAs_;
  VoIconView* syncIcon_;
  VoText* syncState_;
  VoButton* syncNow_;
  QWidget* totpBlock_ = nullptr;
  VoIconView* totpIcon_ = nullptr;
  VoText* totpState_ = nullptr;
  VoButton* totpButton_ = nullptr;
  VoText* totpOfflineNote_ = nullptr;
  VoSwitch* productUpdates_;
  QWidget* devices_;
  VoButton* delete_;
  VoText* signedInError_;
  Lifetime life_;
};

}  // namespace quorindal
