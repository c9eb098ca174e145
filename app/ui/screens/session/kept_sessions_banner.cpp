/*
 * Counts the kept sessions of one session's host and offers three actions on them. refresh works
 * out kept_ anew when the open sessions, the vault's contents or its status change, and showCount
 * turns the list into a text and decides whether the banner shows. Resuming ends by dismissing the
 * banner, while terminating leaves it to disappear once a refresh finds the list empty. A
 * dismissal lasts, because nothing here clears dismissed_.
 */
#include "ui/screens/session/kept_sessions_banner.h"

#include "core/clock.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ssh/session/terminal_session.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/session/session_metrics.h"
#include "ui/shell/kept_session_actions.h"
#include "ui/shell/shell_icons.h"
#include "ui/shell/view_actions.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_link_button.h"
#include "ui/widgets/vo_text.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QPainter>

namespace quorindal {
namespace {

const CountedText kCount{
    "keptBanner.count",
    {.one = "{count} kept session on this host", .other = "{count} kept sessions on this host"},
    {.one = "{count} session conservée sur cet hôte", .other = "{count} sessions conservées sur cet hôte"}};
// The link callbacks keep references to these labels, so they have to outlive every banner, as
// constants at namespace level do.
const Text kResume{"keptBanner.resume", "Resume", "Reprendre"};
const Text kTerminate{"keptBanner.terminate", "Terminate", "Terminer"};
const Text kIgnore{"keptBanner.ignore", "Ignore", "Ignorer"};

}  // namespace

QString keptSessionsBannerText(const AppLocalizations& l10n, qsizetype count) { return l10n.count(kCount, count); }

KeptSessionsBanner::KeptSessionsBanner(std::shared_ptr<TerminalSession> session, QWidget* parent)
    : QWidget(parent), session_(std::move(session)) {
  setObjectName(QStringLiteral("kept-banner"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(session_ui::kBannerSide, session_ui::kKeptBannerTop, session_ui::kBannerSide,
                          session_ui::kKeptBannerBottom);
  row->setSpacing(0);
  row->addWidget(
      new VoIconView(shellIcon(ShellIcon::pauseCircle), 16, [](const Vo& vo) { return vo.colors.inkMuted; }));
  row->addSpacing(8);
  count_ = new VoText({}, [](const Vo& vo) { return vo.type.ui(vo.type.sizeSm()); });
  count_->setObjectName(QStringLiteral("kept-banner-count"));
  // The count gives way when space is short, so a long text does not widen the banner; its stretch
  // of 1 pushes the links to the right edge.
  count_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(count_, 1);
  const auto action = [this, row](const char* key, const Text& label, std::function<void()> run) {
    auto* link = new VoLinkButton({}, std::move(run));
    link->setObjectName(QString::fromLatin1(key));
    followLanguage(link, [link, &label](const AppLocalizations& l10n) { link->setLabel(l10n.text(label)); });
    row->addWidget(link);
  };
  const auto dot = [row] {
    auto* text = new VoText(QStringLiteral("·"), [](const Vo& vo) { return vo.type.smallMuted(); });
    row->addWidget(text);
  };
  // The task returned by resumeAll is dropped on purpose here: a QCoro task starts at once and
  // runs on without its handle.
  action("kept-banner-resume", kResume, [this] { resumeAll(); });
  dot();
  action("kept-banner-terminate", kTerminate, [this] { terminateAll(); });
  dot();
  action("kept-banner-ignore", kIgnore, [this] { ignore(); });

  // Generic, because the three providers deliver values of different types and refresh reads the
  // current state itself.
  const auto changed = [this](const auto&) { refresh(); };
  follow(this, sessionsProvider, changed);
  follow(this, vaultRevisionProvider, changed);
  follow(this, vaultStatusProvider, changed);
  followLanguage(this, [this](const AppLocalizations&) { showCount(); });
  setVisible(false);
}

// Starts from an empty list, so a missing scope, a session without a host id or a vault that is
// not unlocked all lead to a hidden banner.
void KeptSessionsBanner::refresh() {
  const ProviderScope* scope = ProviderScope::nearest(this);
  ProviderContainer* state = scope ? scope->container() : nullptr;
  const std::optional<QString> hostId = session_->hostId();
  kept_.clear();
  if (state && hostId) {
    const std::shared_ptr<VaultRepository> vault = state->read(vaultProvider);
    if (vault->status().value() == VaultStatus::unlocked) {
      kept_ = keptSessionsOf(
          vault->allOf<LiveSessionItem>(), persistentSessionsOpenHere(state->read(sessionsProvider)->value()),
          Timestamp::fromDateTime(state->read(clockProvider)->now()),
          [&vault](const QString& id) { return vault->byId<HostItem>(id); }, hostId);
    }
  }
  showCount();
}

void KeptSessionsBanner::showCount() {
  count_->setText(keptSessionsBannerText(AppLocalizations::inEffect(this), kept_.size()));
  setVisible(!dismissed_ && !kept_.isEmpty());
}

QCoro::Task<void> KeptSessionsBanner::resumeAll() {
  const LifetimeGuard guard = viewGuard(this);
  // Works on a copy: a resumed session can change the open sessions, and refresh would then
  // replace kept_ in the middle of the loop.
  const QList<KeptSession> kept = kept_;
  const SessionActionContext context = sessionActionContext(this);
  for (const KeptSession& one : kept) {
    QCoro::Task<TerminalSessionPtr> resuming = resumeKeptSession(context, one);
    co_await std::move(resuming);
    // The banner can be destroyed while a resume is awaited. From then on no member may be
    // touched, so the remaining sessions are left as they are.
    if (guard.gone()) co_return;
  }
  ignore();
}

// Does nothing when the session has no host id or its host is no longer in the vault. No guard is
// needed after the wait, since nothing of the banner is used there.
QCoro::Task<void> KeptSessionsBanner::terminateAll() {
  const std::optional<QString> hostId = session_->hostId();
  if (!hostId || !ProviderScope::of(this).read(vaultProvider)->byId<HostItem>(*hostId)) co_return;
  QCoro::Task<bool> ending = terminateKeptSessionsOf(this, kept_);
  co_await std::move(ending);
}

void KeptSessionsBanner::ignore() {
  // Hiding alone would not last, as the next showCount sets the visibility again; the flag is what
  // keeps the banner away.
  dismissed_ = true;
  setVisible(false);
}

void KeptSessionsBanner::paintEvent(QPaintEvent*) {
  const Vo vo = Vo::of(this);
  QPainter painter(this);
  painter.fillRect(rect(), vo.colors.surface);
  // The dividing line takes the lowest pixel row: in a banner 40 high it is row 39.
  painter.fillRect(QRect(0, height() - 1, width(), 1), vo.colors.line);
}

}  // namespace quorindal
