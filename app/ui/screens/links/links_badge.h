#pragma once

// The links badge in a session's header: how many targets are linked, in the colour of their
// state; a click opens the links menu (each target, revoke one or all, link more).

#include "ssh/links/session_link.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_menu.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

namespace quorindal {

class AppLocalizations;
class TerminalSession;

struct LinksBadgeFacts {
  SessionLinkState state = SessionLinkState::active;
  int count = 0;
  bool operator==(const LinksBadgeFacts&) const = default;
};

// None when the badge hides: no links, or nothing live and nothing failed.
std::optional<LinksBadgeFacts> linksBadgeFacts(const QList<SessionLink>& links);
QString linksBadgeText(const AppLocalizations& l10n, const LinksBadgeFacts& facts);
// Success for active, warning while changing, danger for failed, muted for revoked.
QColor linkStateColor(const VoColors& colors, SessionLinkState state);
QList<SessionLink> linksOf(const TerminalSession& session);

class LinksBadge : public QWidget {
  Q_OBJECT

 public:
  explicit LinksBadge(std::shared_ptr<TerminalSession> session, int height = 0, QWidget* parent = nullptr);

  std::optional<LinksBadgeFacts> facts() const { return facts_; }
  QString text() const { return text_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void refresh();

  std::shared_ptr<TerminalSession> session_;
  int height_;
  std::optional<LinksBadgeFacts> facts_;
  QString text_;
};

// One entry of the links menu: a target (link id and alias), revoke all, or link more.
struct LinksMenuChoice {
  enum class Kind { target, revokeAll, linkMore } kind = Kind::linkMore;
  QString linkId;
  QString alias;
  bool operator==(const LinksMenuChoice&) const = default;
};

// The menu's entries: every target with its state, a divider, "Revoke all" while a target is
// active, and "Link…". Choosing a target that is neither active nor failed to revoke does nothing.
VoMenuEntries<LinksMenuChoice> linksMenuEntries(const AppLocalizations& l10n, const QList<SessionLink>& links);

QCoro::Task<void> showLinksMenu(QWidget* context, std::shared_ptr<TerminalSession> session, QPoint globalPos);

}  // namespace quorindal
