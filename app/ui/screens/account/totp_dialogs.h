#pragma once

// The dialogs that turn two-factor authentication on and off.

#include <QCoroTask>
#include <QWidget>

namespace quorindal {

class TotpDisableController;
class TotpEnrolController;
class VoButton;
class VoCheckbox;
class VoModalRoute;
class VoQrCode;
class VoText;
class VoTextField;

// Master password, then the QR code and the secret with a first code, then the recovery codes,
// which must be ticked as saved before "Done".
class TotpEnrolDialog : public QWidget {
  Q_OBJECT

 public:
  TotpEnrolDialog(QWidget* context, VoModalRoute& route, QWidget* parent = nullptr);
  TotpEnrolController* controller() const { return controller_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void copyForAWhile(const QString& text);

  QWidget* context_;
  VoModalRoute& route_;
  TotpEnrolController* controller_;
  VoText* title_;
  QWidget* passwordStep_;
  VoTextField* password_;
  VoButton* passwordCancel_;
  VoButton* continue_;
  QWidget* scanStep_;
  VoQrCode* qr_;
  VoText* secret_;
  QWidget* otpauthButton_;
  VoTextField* code_;
  VoButton* scanCancel_;
  VoButton* verify_;
  QWidget* codesStep_;
  QWidget* codes_;
  VoCheckbox* saved_;
  VoButton* done_;
};

class TotpDisableDialog : public QWidget {
  Q_OBJECT

 public:
  TotpDisableDialog(QWidget* context, VoModalRoute& route, QWidget* parent = nullptr);
  TotpDisableController* controller() const { return controller_; }

 private:
  void refresh();

  TotpDisableController* controller_;
  VoTextField* password_;
  VoTextField* code_;
  VoButton* cancel_;
  VoButton* disable_;
};

// True when the dialog closed through "Done" (two-factor authentication is on).
QCoro::Task<bool> showTotpEnrolDialog(QWidget* context);
// True when two-factor authentication was turned off.
QCoro::Task<bool> showTotpDisableDialog(QWidget* context);

}  // namespace quorindal
