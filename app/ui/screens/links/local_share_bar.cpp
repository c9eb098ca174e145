/*
 * Shows in two places whether a local terminal can be picked up elsewhere: a subtitle text and a
 * strip with the share status. Both widgets follow the provider of the share actions, and with
 * each new actions object they drop the old info subscription and make a new one. The info they
 * receive ends in refresh() for the subtitle, and in the status widget's setInfo() for the strip.
 * infoLink_ is the object that carries the subscription, so deleting it ends the subscription
 * while the widget lives on.
 */
#include "ui/screens/links/local_share_bar.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ssh/links/local_share_actions.h"
#include "ssh/local/local_terminal_session.h"
#include "ui/app/provider_binding.h"
#include "ui/app/providers.h"
#include "ui/screens/links/links_metrics.h"
#include "ui/screens/links/links_texts.h"
#include "ui/screens/links/local_share_status.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/util/enum_labels.h"
#include "ui/widgets/vo_text.h"

#include <QPainter>
#include <QVBoxLayout>

namespace quorindal {

using namespace links;

QString localTerminalSubtitle(const AppLocalizations& l10n, const LocalTerminalSession& session,
                              const std::optional<LocalShareInfo>& info) {
  // This comes before any look at the info: a session that cannot be shared reads as local only
  // even when the computer's state is shared.
  if (!session.shareable()) return l10n.text(links_texts::localOnly);
  const bool shared = info && info->state == LocalShareState::shared;
  return activePersistenceLabel(l10n, session.persistence()) + QStringLiteral(" · ") +
         l10n.text(shared ? links_texts::shared : links_texts::notShared);
}

LocalTerminalSubtitle::LocalTerminalSubtitle(std::shared_ptr<LocalTerminalSession> session, QWidget* parent)
    : QWidget(parent), session_(std::move(session)) {
  setObjectName(QStringLiteral("local-terminal-subtitle"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  text_ = new VoText({}, [](const Vo& vo) { return vo.type.mono(vo.type.sizeSm(), vo.colors.inkMuted); });
  // The Ignored policy keeps a long text from widening the header; the label takes the width it is
  // given.
  text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  column->addWidget(text_);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  connect(session_.get(), &TerminalSession::persistenceChanged, this, [this] { refresh(); });
  follow(this, localShareProvider, [this](const std::shared_ptr<LocalShareActions>& share) {
    delete infoLink_;
    infoLink_ = new QObject(this);
    // Cleared so that the subtitle cannot show the state of the previous share object.
    info_.reset();
    if (!share) return refresh();
    follow(infoLink_, share->info(), [this](const LocalShareInfo& info) {
      info_ = info;
      refresh();
    });
  });
  followLanguage(this, [this](const AppLocalizations&) { refresh(); });
}

QString LocalTerminalSubtitle::text() const { return text_->text(); }

void LocalTerminalSubtitle::refresh() {
  text_->setText(localTerminalSubtitle(AppLocalizations::inEffect(this), *session_, info_));
}

LocalShareBar::LocalShareBar(std::shared_ptr<LocalTerminalSession> session, QWidget* parent)
    : QWidget(parent), session_(std::move(session)) {
  setObjectName(QStringLiteral("local-share-bar"));
  auto* column = new QVBoxLayout(this);
  // The divider's pixel under the padding.
  column->setContentsMargins(kShareBarPaddingX, kShareBarPaddingY, kShareBarPaddingX, kShareBarPaddingY + 1);
  // Stays hidden until an info arrives whose state is not unsupported.
  setVisible(false);
  follow(this, localShareProvider, [this](const std::shared_ptr<LocalShareActions>& share) { bind(share); });
  voWatch(this);
}

void LocalShareBar::bind(std::shared_ptr<LocalShareActions> share) {
  // The link goes before the status widget, because its callback uses status_.
  delete infoLink_;
  infoLink_ = nullptr;
  delete status_;
  status_ = nullptr;
  if (!share) return setVisible(false);
  status_ = new LocalShareStatus(share, true, this);
  layout()->addWidget(status_);
  infoLink_ = new QObject(this);
  follow(infoLink_, share->info(), [this](const LocalShareInfo& info) {
    status_->setInfo(info, session_->shareable());
    setVisible(info.state != LocalShareState::unsupported);
  });
}

void LocalShareBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // For a height of 40 this fills the single row y = 39.
  painter.fillRect(QRect(0, height() - 1, width(), 1), Vo::of(this).colors.line);
}

}  // namespace quorindal
