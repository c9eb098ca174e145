/*
 * Builds the installation sheet once and afterwards only adjusts it. State changes, session
 * changes and a new language all end in refresh(), which derives the whole view from the
 * controller. A press on the run button goes through runInstall() to the controller, whose state
 * changes come back as further refreshes. showInstallKeySheet() collects the session list and the
 * installer from the providers and opens the sheet as a modal route. refresh() and retranslate()
 * use the widgets without null checks, so the constructor creates them all before calling either.
 */
#include "ui/screens/parc/keychain/install_key_sheet.h"

#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "l10n/localization_scope.h"
#include "ssh/session/terminal_session.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/parc/keychain/keychain_icons.h"
#include "ui/screens/parc/keychain/keychain_texts.h"
#include "ui/screens/parc/parc_note.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_sheet.h"
#include "ui/widgets/vo_surface.h"
#include "ui/widgets/vo_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace quorindal {

InstallKeySheet::InstallKeySheet(SshKeyItemPtr key, std::shared_ptr<const Notifier<SessionList>> sessions,
                                 std::shared_ptr<KeyInstaller> installer, std::function<void()> onClose,
                                 const AppLocalizations& t, QWidget* parent)
    : QWidget(parent),
      t_(&t),
      onClose_(std::move(onClose)),
      controller_(new InstallKeyController(std::move(key), std::move(sessions), std::move(installer), this)) {
  setObjectName(QStringLiteral("install-key-sheet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The title is empty until retranslate() sets it; the key's label needs no translation and is
  // set once.
  header_ = new VoSheetHeader(QString(), controller_->key()->label(), onClose_);
  column->addWidget(header_);

  auto* content = new QWidget;
  auto* inner = new QVBoxLayout(content);
  inner->setContentsMargins(16, 16, 16, 16);
  inner->setSpacing(12);
  note_ = wrappedNote(QString(), [](const Vo& vo) { return vo.type.smallMuted(); });
  inner->addWidget(note_);

  choice_ = new VoSelect<QString>;
  choice_->setObjectName(QStringLiteral("install-target"));
  choice_->setOnChanged([this](const QString& id) { controller_->choose(id); });
  choiceField_ = new VoField(QString(), choice_);
  inner->addWidget(choiceField_);
  auto* box = new VoSurface;
  box->setBorder([](const VoColors& c) { return c.line; }, VoSurface::all);
  box->setRadius(6);
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->setContentsMargins(12, 10, 12, 10);
  noSessionNote_ = wrappedNote(QString(), [](const Vo& vo) { return vo.type.body(); });
  boxLayout->addWidget(noSessionNote_);
  noSession_ = box;
  noSession_->setObjectName(QStringLiteral("install-no-session"));
  inner->addWidget(noSession_);

  resultRow_ = new QWidget;
  auto* resultLayout = new QHBoxLayout(resultRow_);
  resultLayout->setContentsMargins(0, 0, 0, 0);
  resultLayout->setSpacing(8);
  // The colour is looked up through the controller when asked for, not fixed here, because a retry
  // can turn a failure into a success.
  resultIcon_ = new VoIconView(
      VoGlyph::check, 16, [this](const Vo& vo) { return controller_->isSuccess() ? vo.colors.ink : vo.colors.danger; });
  result_ = wrappedNote(QString(), [this](const Vo& vo) {
    return vo.type.body().withColor(controller_->isSuccess() ? vo.colors.ink : vo.colors.danger);
  });
  result_->setObjectName(QStringLiteral("install-result"));
  resultLayout->addWidget(resultIcon_, 0, Qt::AlignTop);
  resultLayout->addWidget(result_, 1);
  inner->addWidget(resultRow_);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addStretch(1);
  first_ = new VoButton(QString(), onClose_, VoButtonVariant::ghost);
  first_->setObjectName(QStringLiteral("install-close"));
  // Starts without an action; refresh() supplies one once a connected session exists.
  run_ = new VoButton(QString(), {}, VoButtonVariant::primary);
  run_->setObjectName(QStringLiteral("install-run"));
  buttons->addWidget(first_);
  buttons->addWidget(run_);
  inner->addLayout(buttons);
  inner->addStretch(1);
  column->addWidget(content, 1);

  // Needed beside the state signal: a session that drops changes nothing in InstallKeyState, so
  // the choice would go on listing it.
  connect(controller_, &InstallKeyController::candidatesChanged, this, [this] { refresh(); });
  connect(&controller_->state(), &NotifierSignals::changed, this, [this] { refresh(); });
  // Gives the widgets their first texts and, through refresh(), their first visibility and button
  // actions.
  retranslate();
  // Another language while open: the texts change in place, the chosen session and the result stay.
  followCatalogue(this, t_, [this] { retranslate(); });
}

void InstallKeySheet::retranslate() {
  const AppLocalizations& t = *t_;
  header_->setTitle(t.text(keychain_texts::installTitle));
  note_->setText(t.text(keychain_texts::installNote));
  choiceField_->setLabel(t.text(keychain_texts::targetHost));
  noSessionNote_->setText(t.text(keychain_texts::openSessionFirst));
  // The button and result texts depend on the state as well as the language, so they are set
  // there.
  refresh();
}

// Asks relative to this sheet, so the answer is right even before the sheet itself is on screen.
// The label is hidden through its row, which isVisibleTo() takes into account.
QString InstallKeySheet::resultText() const { return result_->isVisibleTo(this) ? result_->text() : QString(); }

bool InstallKeySheet::showsNoSessionNote() const { return noSession_->isVisibleTo(this); }

QCoro::Task<void> InstallKeySheet::runInstall() {
  // The target is resolved at the press, not when the sheet opened. If the last session dropped in
  // between, it is null and run() returns at once.
  QCoro::Task<void> running = controller_->run(controller_->sessionUsed());
  co_await std::move(running);
}

void InstallKeySheet::refresh() {
  const AppLocalizations& t = *t_;
  const InstallKeyState& state = controller_->current();
  const SessionList candidates = controller_->candidates();
  const std::shared_ptr<TerminalSession> used = controller_->sessionUsed();
  std::vector<VoMenuItem<QString>> items;
  for (const std::shared_ptr<TerminalSession>& session : candidates) {
    // The endpoint tells apart sessions that share a title; the id is what choose() receives.
    items.push_back({.value = session->id(), .label = session->title() + QStringLiteral("  ") + session->endpoint()});
  }
  choice_->setItems(std::move(items));
  // Shows the session a run would really use, which differs from chosenId once the chosen one has
  // dropped.
  choice_->setValue(used ? std::optional<QString>(used->id()) : std::nullopt);
  // The choice and the no-session box exclude each other: exactly one of them is visible.
  choiceField_->setVisible(!candidates.isEmpty());
  noSession_->setVisible(candidates.isEmpty());

  resultRow_->setVisible(state.result.has_value());
  if (state.result) {
    result_->setText(installResultText(t, state));
    resultIcon_->setIcon(controller_->isSuccess() ? VoIcon(VoGlyph::check) : blockedIcon());
    // The colour follows the outcome, not the text, so a repaint is requested even when the text
    // stays the same.
    result_->update();
  }

  // Before a run the buttons read cancel and install, after a failure cancel and retry. After a
  // success the run button disappears and the first one becomes a primary close button.
  const bool success = controller_->isSuccess();
  first_->setLabel(t.text(success ? keychain_texts::close : keychain_texts::cancel));
  first_->setVariant(success ? VoButtonVariant::primary : VoButtonVariant::ghost);
  // Without an action while busy. The header keeps the close action it was built with, so the
  // sheet can still go away during a run, which the controller's lifetime guard covers.
  first_->setOnPressed(state.busy ? std::function<void()>() : onClose_);
  run_->setVisible(!success);
  // isSuccess() is also false before the first run, so the result has to exist before the label
  // may say retry.
  const bool failed = state.result && !success;
  run_->setLabel(t.text(failed ? keychain_texts::retry : keychain_texts::installOnHost));
  run_->setBusy(state.busy);
  // An empty function leaves the button without effect when there is no session or a run is under
  // way. The returned task is dropped on purpose: QCoro tasks start at once and run on without
  // their handle.
  run_->setOnPressed(used && !state.busy ? std::function<void()>([this] { runInstall(); }) : std::function<void()>());
}

QCoro::Task<void> showInstallKeySheet(QWidget* context, SshKeyItemPtr key) {
  ProviderContainer& container = ProviderScope::of(context);
  std::shared_ptr<const Notifier<SessionList>> sessions = container.read(sessionsProvider);
  std::shared_ptr<KeyInstaller> installer = container.read(keyInstallerProvider);
  const AppLocalizations& t = AppLocalizations::inEffect(context);
  // The shared pointers are copied into the builder, but the catalogue is captured by reference
  // and has to outlive the sheet.
  VoRouteBuilder builder = [key, sessions, installer, &t](VoModalRoute& route) -> QWidget* {
    // Becomes null when the route is destroyed, so a close that comes late does nothing.
    QPointer<VoModalRoute> open(&route);
    return new InstallKeySheet(
        key, sessions, installer,
        [open] {
          if (open) open->dismiss();
        },
        t);
  };
  // The sheet's answer is discarded: the caller learns that the sheet has ended, not whether the
  // key was installed.
  QCoro::Task<std::optional<bool>> showing = showVoSheet<bool>(context, builder, VoSheetOptions{});
  co_await std::move(showing);
}

}  // namespace quorindal
