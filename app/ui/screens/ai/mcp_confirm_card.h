#pragma once

// The question an outside assistant's command puts to the user: what runs where, under what
// limits, a countdown to the automatic refusal, and, for a command that came with a grant, a
// switch to stop asking for that grant. It closes its dialog with an McpConfirmChoice.

#include "ui/app/mcp_relay_controller.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace quorindal {

class Clock;
class VoButton;
class VoModalRoute;
class VoSwitch;

class McpConfirmCard : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTickMs = 1000;

  McpConfirmCard(McpPendingCommandPtr pending, McpRelayController& controller, Clock& clock, VoModalRoute& route,
                 QWidget* parent = nullptr);

  // Whole seconds from now to the deadline, held between 0 and 999.
  static int secondsLeft(const QDateTime& now, const QDateTime& deadline);

 private:
  void apply();
  void tick();
  void close(McpConfirmChoice choice);

  McpPendingCommandPtr pending_;
  Clock& clock_;
  QPointer<VoModalRoute> route_;
  bool always_ = false;
  bool closed_ = false;
  QLabel* title_;
  QLabel* where_;
  QLabel* target_;
  QPlainTextEdit* command_;
  QLabel* note_;
  VoSwitch* alwaysSwitch_ = nullptr;
  QLabel* countdown_;
  VoButton* refuse_;
  VoButton* allow_;
};

// Opens the card of `pending` in a dialog that only its buttons close; the user's choice, or
// none when the dialog went another way.
QCoro::Task<std::optional<McpConfirmChoice>> showMcpConfirmCard(QWidget* context, McpPendingCommandPtr pending,
                                                                McpRelayController& controller, Clock& clock);

}  // namespace quorindal
