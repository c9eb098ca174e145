#pragma once

// Ties the MCP connector to the running application: starts and stops the relay controller as
// the connector is enabled on this device, and shows each command waiting for approval, one at
// a time, as a confirmation card over whatever screen is open. It shows nothing of its own.

#include "core/lifetime.h"

#include <QCoroTask>
#include <QWidget>

namespace quorindal {

class McpRelayHost : public QWidget {
  Q_OBJECT
 public:
  // `window` is where the cards open (the root's window).
  explicit McpRelayHost(QWidget* window);

  bool showing() const { return showing_; }

 private:
  void start();
  void apply(bool enabled);
  QCoro::Task<void> showNext();

  QWidget* window_;
  bool started_ = false;
  bool showing_ = false;
  Lifetime life_;
};

}  // namespace quorindal
