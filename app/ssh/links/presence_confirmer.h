#pragma once

// Proves that the person at this device wants a terminal on another of the user's computers
// before the relay dials it; a confirmation lasts 15 minutes per device.

#include <QCoroTask>
#include <QString>

#include <functional>
#include <stdexcept>

namespace quorindal {

// Local authentication could not run; holds its error text ("LocalAuthException: locked_out").
class PresenceException : public std::runtime_error {
 public:
  explicit PresenceException(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& text() const { return text_; }
  QString toString() const { return QStringLiteral("PresenceException(") + text_ + QLatin1Char(')'); }

 private:
  QString text_;
};

class PresenceConfirmer {
 public:
  // Asks the person (device name → allowed); may throw PresenceException.
  using Confirmation = std::function<QCoro::Task<bool>(QString deviceName)>;

  virtual ~PresenceConfirmer() = default;

  // True when the terminal may be opened.
  virtual QCoro::Task<bool> confirmRemoteTerminal(QString deviceId, QString deviceName) = 0;
  // Starts the 15 minutes again for every remembered device.
  virtual void refresh() = 0;
  virtual void forget() = 0;
  // Installed by the screens; none (the default) lets every terminal open without asking.
  virtual void setConfirmation(Confirmation confirmation) = 0;
};

}  // namespace quorindal
