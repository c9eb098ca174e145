#pragma once

// The Claude connector block of the integrations: the address to paste into Claude, the code
// of a new connection, whether this computer answers, and the account's grants with their
// revocation and their switch to run commands without asking.

#include "api/mcp_relay_actions.h"
#include "core/lifetime.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace quorindal {

class VoButton;
class SecondFactorRequiredNote;
class VoModalRoute;
class VoSwitch;
class VoText;
class VoTextField;

class ClaudeConnectorSection : public QWidget {
  Q_OBJECT
 public:
  explicit ClaudeConnectorSection(QWidget* parent = nullptr);

 private:
  void apply();
  void applyGrants();
  QCoro::Task<void> revoke(McpGrantInfo grant);
  QCoro::Task<void> cutEverything();

  VoText* address_;
  VoText* signIn_;
  QWidget* signedIn_;
  VoSwitch* answer_;
  QWidget* list_;
  QVBoxLayout* rows_;
  VoButton* cut_;
  Lifetime life_;
};

// The code of a new connection: looked up, then approved or refused.
class McpCodeDialog : public QWidget {
  Q_OBJECT
 public:
  McpCodeDialog(McpRelayActions& actions, VoModalRoute& route, QWidget* parent = nullptr);

 private:
  QCoro::Task<void> lookup();
  QCoro::Task<void> decide(bool approve);
  void apply();

  McpRelayActions& actions_;
  QPointer<VoModalRoute> route_;
  bool busy_ = false;
  bool secondFactor_ = false;
  std::optional<QString> error_;
  std::optional<McpAuthorizationInfo> found_;
  VoText* title_;
  VoTextField* code_;
  VoText* body_;
  VoText* errorText_;
  SecondFactorRequiredNote* secondFactorNote_;
  VoButton* cancel_;
  VoButton* next_;
  Lifetime life_;
};

QCoro::Task<void> showMcpCodeDialog(QWidget* context);

}  // namespace quorindal
