/*
 * Boils a session's links down to one state and one count, paints them as a small badge and turns
 * a click into revoking or linking. Each change of the session's links runs refresh(), which
 * caches facts and text for sizing and painting; without facts the badge hides. A click opens a
 * menu built from a new copy of the links, and the choice goes to the linker or the link sheet.
 * The menu runs as a coroutine, so the view may be gone when it resumes.
 */
#include "ui/screens/links/links_badge.h"

#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "ssh/links/session_linker.h"
#include "ssh/session/terminal_session.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/links/link_outcome_text.h"
#include "ui/screens/links/link_sheet.h"
#include "ui/screens/links/links_icons.h"
#include "ui/screens/links/links_metrics.h"
#include "ui/screens/links/links_texts.h"
#include "ui/shell/view_actions.h"

#include <QMouseEvent>
#include <QPainter>

namespace quorindal {

using namespace links;

namespace {

bool anyTarget(const QList<SessionLink>& links, const std::function<bool(const SessionLinkTarget&)>& test) {
  for (const SessionLink& link : links) {
    for (const SessionLinkTarget& target : link.targets) {
      if (test(target)) return true;
    }
  }
  return false;
}

// This one error code sets a failed revocation apart from other failures: such a target ranks
// first in the badge and can be revoked again from the menu, which other failed targets cannot.
bool failedToRevoke(const SessionLinkTarget& target) {
  return target.state == SessionLinkState::failed && target.errorCode == QLatin1String("revoke_failed");
}

VoIcon iconOf(const SessionLinkTarget& target) {
  switch (target.state) {
    case SessionLinkState::active:
      return target.mechanism == LinkMechanism::agent ? links_icons::key() : links_icons::keyThrow();
    case SessionLinkState::provisioning:
    case SessionLinkState::revoking:
      return links_icons::hourglass();
    case SessionLinkState::revoked:
      return links_icons::brokenLink();
    case SessionLinkState::failed:
      return VoGlyph::error;
  }
  return {};
}

}  // namespace

// The result is a copy, so it stays as it was when the session's links change later; empty
// pointers are skipped.
QList<SessionLink> linksOf(const TerminalSession& session) {
  QList<SessionLink> links;
  for (const std::shared_ptr<const SessionLink>& link : session.links()) {
    if (link) links.append(*link);
  }
  return links;
}

// One state stands for all targets, tried in the order failed revocation, change under way,
// active, with revoked left if none matches. Two active targets and one being revoked thus give
// revoking. A failed link keeps the badge in view even at a count of 0, but the state becomes
// failed only through a target with the revoke_failed code.
std::optional<LinksBadgeFacts> linksBadgeFacts(const QList<SessionLink>& links) {
  const int count = activeLinkCount(links);
  const bool anyFailed = std::any_of(links.begin(), links.end(),
                                     [](const SessionLink& link) { return link.state == SessionLinkState::failed; });
  if (links.isEmpty() || (count == 0 && !anyFailed)) return std::nullopt;
  LinksBadgeFacts facts{SessionLinkState::revoked, count};
  if (anyTarget(links, failedToRevoke)) {
    facts.state = SessionLinkState::failed;
  } else if (anyTarget(links, [](const SessionLinkTarget& t) {
               return t.state == SessionLinkState::provisioning || t.state == SessionLinkState::revoking;
             })) {
    facts.state = SessionLinkState::revoking;
  } else if (anyTarget(links, [](const SessionLinkTarget& t) { return t.state == SessionLinkState::active; })) {
    facts.state = SessionLinkState::active;
  }
  return facts;
}

QString linksBadgeText(const AppLocalizations& l10n, const LinksBadgeFacts& facts) {
  if (facts.state == SessionLinkState::revoking) return l10n.text(links_texts::revoking);
  return l10n.text(links_texts::linkCount, {{"n", QString::number(facts.count)}});
}

QColor linkStateColor(const VoColors& colors, SessionLinkState state) {
  switch (state) {
    case SessionLinkState::active:
      return colors.success;
    case SessionLinkState::provisioning:
    case SessionLinkState::revoking:
      return colors.warning;
    case SessionLinkState::failed:
      return colors.danger;
    case SessionLinkState::revoked:
      return colors.inkMuted;
  }
  return colors.inkMuted;
}

VoMenuEntries<LinksMenuChoice> linksMenuEntries(const AppLocalizations& l10n, const QList<SessionLink>& links) {
  VoMenuEntries<LinksMenuChoice> items;
  const QString dot = QStringLiteral(" · ");
  for (const SessionLink& link : links) {
    for (const SessionLinkTarget& target : link.targets) {
      QString label = target.alias + dot + linkTargetStateText(l10n, link, target);
      if (!target.hostKeyKnown) label += dot + l10n.text(links_texts::hostKeyNotPinned);
      // Link id and alias together name the target, so the same alias in two links stays distinct.
      items.push_back(VoMenuItem<LinksMenuChoice>{.value = {LinksMenuChoice::Kind::target, link.id, target.alias},
                                                  .label = label,
                                                  .icon = iconOf(target),
                                                  .danger = target.state == SessionLinkState::failed});
    }
  }
  // An empty optional is the divider; without targets it is left out, so the menu does not open
  // with a line at the top.
  if (!items.empty()) items.push_back(std::nullopt);
  if (std::any_of(links.begin(), links.end(), [](const SessionLink& link) { return link.hasActiveTargets(); })) {
    items.push_back(VoMenuItem<LinksMenuChoice>{.value = {LinksMenuChoice::Kind::revokeAll, {}, {}},
                                                .label = l10n.text(links_texts::revokeAll),
                                                .icon = links_icons::brokenLink(),
                                                .danger = true});
  }
  items.push_back(VoMenuItem<LinksMenuChoice>{.value = {LinksMenuChoice::Kind::linkMore, {}, {}},
                                              .label = l10n.text(links_texts::linkMenu),
                                              .icon = links_icons::addLink()});
  return items;
}

// The session comes by value so that the coroutine's frame keeps it alive across the waits; a
// reference could dangle after the first one.
QCoro::Task<void> showLinksMenu(QWidget* context, std::shared_ptr<TerminalSession> session, QPoint globalPos) {
  if (!context || !session) co_return;
  // Taken before the menu opens: context must not be touched after the wait until this guard has
  // shown that the view still exists.
  const LifetimeGuard guard = viewGuard(context);
  // One copy serves both the menu and the choice, so a chosen id and alias are looked up in the
  // list they came from. It lives in the frame, as do the strings handed to revoke().
  const QList<SessionLink> links = linksOf(*session);
  QCoro::Task<std::optional<LinksMenuChoice>> choosing =
      showVoMenu(context, linksMenuEntries(AppLocalizations::inEffect(context), links), globalPos);
  const std::optional<LinksMenuChoice> choice = co_await std::move(choosing);
  if (!choice || guard.gone()) co_return;
  const std::shared_ptr<SessionLinker> linker = ProviderScope::of(context).read(sessionLinkerProvider);
  if (!linker) co_return;
  switch (choice->kind) {
    case LinksMenuChoice::Kind::target: {
      // Only a target still in place can be revoked.
      for (const SessionLink& link : links) {
        if (link.id != choice->linkId) continue;
        for (const SessionLinkTarget& target : link.targets) {
          if (target.alias != choice->alias) continue;
          if (target.state == SessionLinkState::active || failedToRevoke(target)) {
            QCoro::Task<void> revoking = linker->revoke(*session, link.id, target.alias);
            co_await std::move(revoking);
          }
          co_return;
        }
      }
      co_return;
    }
    case LinksMenuChoice::Kind::revokeAll:
      // Each revocation ends before the next starts. This branch no longer uses context, so the
      // view may close in between.
      for (const SessionLink& link : links) {
        if (!link.hasActiveTargets()) continue;
        QCoro::Task<void> revoking = linker->revoke(*session, link.id);
        co_await std::move(revoking);
      }
      co_return;
    case LinksMenuChoice::Kind::linkMore: {
      QCoro::Task<std::optional<SessionLink>> linking = showLinkSheet(context, session);
      co_await std::move(linking);
      co_return;
    }
  }
}

// The session must not be null, as refresh() dereferences it. A height of 0 or less becomes
// kBadgeHeight. The closing refresh() is needed because the signal reports only later changes.
LinksBadge::LinksBadge(std::shared_ptr<TerminalSession> session, int height, QWidget* parent)
    : QWidget(parent), session_(std::move(session)), height_(height > 0 ? height : kBadgeHeight) {
  setObjectName(QStringLiteral("links-badge"));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(session_.get(), &TerminalSession::linksChanged, this, &LinksBadge::refresh);
  refresh();
}

// Facts come first, since text, accessible name and visibility follow from them. updateGeometry()
// has the layout ask sizeHint() again for the new text width; update() alone would repaint at the
// old size.
void LinksBadge::refresh() {
  facts_ = linksBadgeFacts(linksOf(*session_));
  const AppLocalizations& l10n = AppLocalizations::inEffect(this);
  text_ = facts_ ? linksBadgeText(l10n, *facts_) : QString();
  setToolTip(l10n.text(links_texts::linkMenu));
  setAccessibleName(text_);
  setVisible(facts_.has_value());
  updateGeometry();
  update();
}

// The text is cached, so a new language needs a refresh; a new parent does too, as the
// localizations are looked up through this widget.
void LinksBadge::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) refresh();
}

// Adds up the same parts that paintEvent() lays out: 2 border, 6 padding, 12 icon, 3 gap, the text
// and 6 padding, so a text 60 wide gives 89. Change both together, or the text gets cut off.
QSize LinksBadge::sizeHint() const {
  QFont font = Vo::of(this).type.mono(kBadgeFont).font();
  const int textWidth = QFontMetrics(font).horizontalAdvance(text_);
  return {kBadgeBorder + kBadgePaddingX + kBadgeIcon + kBadgePaddingX / 2 + textWidth + kBadgePaddingX, height_};
}

void LinksBadge::paintEvent(QPaintEvent*) {
  if (!facts_) return;
  const Vo vo = Vo::of(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor accent = linkStateColor(vo.colors, facts_->state);
  painter.fillRect(rect(), vo.colors.hover());
  painter.fillRect(QRect(0, 0, kBadgeBorder, height()), accent);
  // Halved as a floating point number so that odd heights centre too: 20 gives 4, 21 gives 4.5.
  const qreal iconTop = (height() - kBadgeIcon) / 2.0;
  links_icons::link().paint(painter, QRectF(kBadgeBorder + kBadgePaddingX, iconTop, kBadgeIcon, kBadgeIcon), accent);
  const VoTextStyle style = vo.type.mono(kBadgeFont, vo.colors.ink);
  painter.setFont(style.font());
  painter.setPen(style.color);
  const int textLeft = kBadgeBorder + kBadgePaddingX + kBadgeIcon + kBadgePaddingX / 2;
  painter.drawText(QRect(textLeft, 0, width() - textLeft, height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

// Qt sends the release to the widget that got the press even when the pointer has left it, so the
// rect test lets a user cancel by dragging off.
void LinksBadge::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  showLinksMenu(this, session_, mapToGlobal(QPoint(0, height() + kMenuBelowBadge)));
}

}  // namespace quorindal
