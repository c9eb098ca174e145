#pragma once

// The settings block where the user lets the other devices of the account open terminals on
// this computer through the relay, chooses whether those terminals show here live, and sees
// what stands in the way. It writes this device's settings and calls the local share
// capability; the remote access host switches the listener itself.

#include "core/lifetime.h"
#include "ui/screens/links/remote_access_section_model.h"

#include <QWidget>

namespace quorindal {

class LocalShareActions;
class SecondFactorRequiredNote;
class VoButton;
class VoSwitch;
class VoText;

class RemoteAccessSection : public QWidget {
  Q_OBJECT

 public:
  explicit RemoteAccessSection(QWidget* parent = nullptr);

  // What the section read the last time it was laid out.
  const RemoteAccessSectionInputs& inputs() const { return inputs_; }

 private:
  void apply();
  void readInputs();
  void openSshServerSetup();
  QCoro::Task<void> installMultiplexer();

  RemoteAccessSectionInputs inputs_;
  VoSwitch* remote_;
  VoSwitch* mirror_;
  QWidget* mirrorRow_;
  VoText* signIn_;
  QWidget* noMultiplexer_;
  VoButton* install_;
  QWidget* sshServer_;
  VoText* shareNote_;
  VoText* stateNote_;
  SecondFactorRequiredNote* totp_;
  bool installing_ = false;
  Lifetime life_;
};

}  // namespace quorindal
