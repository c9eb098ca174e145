#pragma once

// What the screens may do with the account's two-factor authentication.

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace quorindal {

// What enrolment hands out: the secret and its otpauth link, exactly as the server sent them.
struct TotpEnrolment {
  QString secret;
  QString otpauthUrl;
  QString toString() const { return QStringLiteral("TotpEnrolment(redacted)"); }
};

class TotpActions {
 public:
  virtual ~TotpActions() = default;
  virtual QCoro::Task<bool> isEnabled() = 0;
  // Checks the master password on this device first ("locked", "wrong_password").
  virtual QCoro::Task<TotpEnrolment> enable(QString password) = 0;
  // Two-factor is on once a code is confirmed; returns the one-time recovery codes.
  virtual QCoro::Task<QStringList> confirm(QString code) = 0;
  virtual QCoro::Task<void> disable(QString code, QString password) = 0;
};

}  // namespace quorindal
