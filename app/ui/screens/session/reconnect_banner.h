#pragma once

// The strip across the top of a terminal while its connection is being won back: what is
// happening, counting down to the next attempt, that typing is held back, a VPN hint, and a
// Retry that asks for an attempt at once.

#include "core/clock.h"
#include "core/timestamp.h"
#include "ssh/session/connect_progress.h"
#include "ssh/session/link_status.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorindal {

class AppLocalizations;
class LinkCountdown;
class VoIconView;
class VoLinkButton;
class VoText;

enum class ReconnectBannerIcon { wifiOff, hourglass, pause };

// What the banner says for one status at one time.
struct ReconnectBannerContent {
  ReconnectBannerIcon icon = ReconnectBannerIcon::pause;
  QString status;
  std::optional<QString> pausedInput;
  std::optional<QString> hint;

  bool operator==(const ReconnectBannerContent&) const = default;
};

ReconnectBannerContent reconnectBannerContent(const AppLocalizations& l10n, const LinkStatus& status,
                                              const QString& address, bool compact, Timestamp now);

// Whether a view shows the banner for this status: reconnecting, offline, or connecting after a
// failed attempt.
bool showsReconnectBanner(const LinkStatus& status);
// The same while an attempt is under way: while the host answers it (its handshake, a host-key
// prompt maybe open, the login), the last failure the banner tells of is over, so it goes.
bool showsReconnectBanner(const LinkStatus& status, ConnectStage stage);

class ReconnectBanner : public QWidget {
  Q_OBJECT

 public:
  // `compact` (phones) leaves out the line about paused input.
  ReconnectBanner(Clock& clock, std::function<void()> onRetry, bool compact = false, QWidget* parent = nullptr);

  // `address`: the host address of the session's endpoint, for the VPN hint.
  void setStatus(const LinkStatus& status, const QString& address);
  const ReconnectBannerContent& content() const { return content_; }
  bool isCountingDown() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void showStatus(const LinkStatus& status, Timestamp now);

  bool compact_;
  QString address_;
  ReconnectBannerContent content_;
  LinkCountdown* countdown_;
  VoIconView* icon_;
  VoText* status_;
  VoText* paused_;
  VoText* hint_;
  VoLinkButton* retry_;
};

}  // namespace quorindal
