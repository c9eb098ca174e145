#pragma once

// What the screens may do with Google sign-in. Absent when this build has no Google client id.

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quorindal {

enum class GoogleSignInOutcome;

class GoogleSignInActions {
 public:
  virtual ~GoogleSignInActions() = default;
  // None when the user closed Google's page. A failure of Google itself is AccountException
  // "google_failed" with the identity failure's code as message.
  virtual QCoro::Task<std::optional<GoogleSignInOutcome>> signIn(std::optional<QString> linkPassword = std::nullopt,
                                                                 std::optional<QString> masterPassword = std::nullopt,
                                                                 std::optional<QString> totp = std::nullopt) = 0;
  virtual QCoro::Task<void> completePassword(QString password) = 0;
  virtual QCoro::Task<void> cancel() = 0;
  virtual QCoro::Task<bool> isLinked() = 0;
  virtual QCoro::Task<void> unlink(QString password) = 0;
  virtual std::optional<QString> linkEmail() const = 0;
  virtual std::optional<QString> pendingEmail() const = 0;
};

}  // namespace quorindal
