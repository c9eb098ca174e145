/*
 * Makes the widgets that show a session's link and keeps them in step with it. Each follows the
 * same pattern: an apply function reads the session, is connected to its link and progress
 * signals, and runs once for the state already reached. The functions hold the session weakly, so
 * a widget does not keep it alive, and the widget is the connections' context, so Qt drops them
 * with it.
 */
#include "ui/screens/session/session_link_chrome.h"

#include "ui/screens/session/connect_progress_panel.h"
#include "ui/screens/session/reconnect_banner.h"
#include "ui/screens/session/session_view.h"

#include <QVBoxLayout>

namespace quorindal {
namespace {

QCoro::Task<void> reconnect(std::weak_ptr<TerminalSession> weak) {
  // The locked pointer lives in the coroutine's frame, so the session stays alive until the
  // attempt has been asked for. With the session gone, nothing happens.
  if (const std::shared_ptr<TerminalSession> session = weak.lock()) {
    QCoro::Task<void> asking = session->reconnectNow();
    co_await std::move(asking);
  }
}

}  // namespace

ReconnectBanner* makeSessionReconnectBanner(const std::shared_ptr<TerminalSession>& session, Clock& clock,
                                            bool compact) {
  std::weak_ptr<TerminalSession> weak = session;
  auto* banner = new ReconnectBanner(
      clock, [weak] { reconnect(weak); }, compact);
  const QString address = sessionAddressOf(session->endpoint());
  auto apply = [banner, weak, address] {
    const std::shared_ptr<TerminalSession> s = weak.lock();
    if (!s) return;
    const LinkStatus status = s->link();
    // Depends on both the link and the connection stage, which is why both signals run this
    // function.
    const bool shown = showsReconnectBanner(status, s->connectProgress().stage);
    // Not yet in the view's layout (its first call): left to show with it, rather than shown
    // now as a window of its own.
    if (banner->parentWidget() || !shown) banner->setVisible(shown);
    banner->setStatus(status, address);
  };
  QObject::connect(session.get(), &TerminalSession::linkChanged, banner, apply);
  QObject::connect(session.get(), &TerminalSession::connectProgressChanged, banner, apply);
  apply();
  return banner;
}

ConnectProgressPanel* makeSessionConnectProgress(const std::shared_ptr<TerminalSession>& session) {
  std::weak_ptr<TerminalSession> weak = session;
  auto* panel = new ConnectProgressPanel;
  auto apply = [panel, weak] {
    const std::shared_ptr<TerminalSession> s = weak.lock();
    if (!s) return;
    panel->setConnecting(s->state() == LinkState::connecting);
    panel->setProgress(s->connectProgress());
  };
  QObject::connect(session.get(), &TerminalSession::connectProgressChanged, panel, apply);
  QObject::connect(session.get(), &TerminalSession::linkChanged, panel, apply);
  apply();
  return panel;
}

QWidget* makeSessionConnectOverlay(const std::shared_ptr<TerminalSession>& session) {
  auto* layer = new QWidget;
  layer->setObjectName(QStringLiteral("connect-overlay"));
  auto* column = new QVBoxLayout(layer);
  // Equal stretches above and below keep the card in the middle of the layer's height.
  column->addStretch(1);
  column->addWidget(makeSessionConnectProgress(session), 0, Qt::AlignHCenter);
  column->addStretch(1);
  return layer;
}

}  // namespace quorindal
