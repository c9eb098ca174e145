/*
 * Asks which key to authorize and carries the answer through to a toast. The widget holds the
 * choice in selected_, and each change of choice or language rebuilds the key list and the preview
 * in refresh(). showLocalShareDialog() reads the share actions and the vault's keys, opens the
 * widget as a sheet or a dialog, waits for the choice and hands it to authorizeLocalShare(). Two
 * levels of "none" must be kept apart: no LocalShareChoice means cancelled, while a choice without
 * a keyId means one key per device.
 */
#include "ui/screens/links/local_share_dialog.h"

#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "l10n/localization_scope.h"
#include "ssh/links/local_share_actions.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/links/links_icons.h"
#include "ui/screens/links/links_metrics.h"
#include "ui/screens/links/links_texts.h"
#include "ui/screens/links/local_share_status.h"
#include "ui/shell/view_actions.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_sheet.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_toasts.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QVBoxLayout>

namespace quorindal {

using namespace links;

// A text of exactly the limit comes back whole. With the limit at 16, a fingerprint of 20
// characters becomes 17: its first 16 and the ellipsis.
QString shortFingerprint(const QString& fingerprint) {
  if (fingerprint.size() <= kShareFingerprintChars) return fingerprint;
  return fingerprint.left(kShareFingerprintChars) + QStringLiteral("…");
}

QList<LocalShareKeyEntry> localShareKeyEntries(const AppLocalizations& l10n, const QList<SshKeyItemPtr>& keys,
                                               const SshKeyItemPtr& ownKey) {
  // The empty id is the list's value for one key per device; choose() turns it back into no
  // selection.
  QList<LocalShareKeyEntry> entries{{QString(), l10n.text(links_texts::oneKeyPerDevice)}};
  for (const SshKeyItemPtr& key : keys) {
    // Null items are skipped, and the own key is recognised by its id rather than by its pointer.
    // Without an own key nothing else is left out.
    if (!key || (ownKey && key->id() == ownKey->id())) continue;
    entries.append({key->id(), key->label() + QStringLiteral(" (") + shortFingerprint(key->fingerprintSha256()) +
                                   QLatin1Char(')')});
  }
  return entries;
}

// The texts start empty and are filled by followText() and refresh(). The widget does not close
// itself: both buttons only call onDone_, and the caller ends the route.
LocalShareDialog::LocalShareDialog(std::shared_ptr<LocalShareActions> share, QList<SshKeyItemPtr> keys,
                                   std::function<void(std::optional<LocalShareChoice>)> onDone, QWidget* parent)
    : QWidget(parent), share_(std::move(share)), keys_(std::move(keys)), onDone_(std::move(onDone)) {
  setObjectName(QStringLiteral("local-share-dialog"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kShareDialogPadding, kShareDialogPadding, kShareDialogPadding, kShareDialogPadding);
  column->setSpacing(0);
  column->addWidget(followText(new VoText({}, [](const Vo& vo) { return vo.type.title(); }),
                               links_texts::authorizeMyDevices, &VoText::setText));
  column->addSpacing(kShareDialogGap);
  auto* explanation = followText(voWrapping(new VoText({}, [](const Vo& vo) { return vo.type.bodyMuted(); })),
                                 links_texts::authorizeExplanation, &VoText::setText);
  column->addWidget(explanation);
  column->addSpacing(kShareDialogGap);

  column->addWidget(followText(new VoText({}, [](const Vo& vo) { return vo.type.label(); }),
                               links_texts::keyToAuthorize, &VoText::setText));
  column->addSpacing(kShareLabelGap);
  select_ = new VoSelect<QString>;
  select_->setObjectName(QStringLiteral("local-share-key"));
  select_->setOnChanged([this](const QString& id) { choose(id); });
  column->addWidget(select_);
  column->addSpacing(kShareDialogGap);

  column->addWidget(followText(new VoText({}, [](const Vo& vo) { return vo.type.label(); }), links_texts::lineAdded,
                               &VoText::setText));
  column->addSpacing(kShareLabelGap);
  // Read-only text rather than a label: a key's Base64 has no space to wrap at, and it must
  // wrap anywhere yet copy as one line.
  preview_ = new QPlainTextEdit;
  preview_->setObjectName(QStringLiteral("local-share-preview"));
  preview_->setReadOnly(true);
  preview_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  preview_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  preview_->setTabChangesFocus(true);
  // Without a document margin the inner space comes from the style sheet's padding, which the
  // height worked out in restyle counts.
  preview_->document()->setDocumentMargin(0);
  column->addWidget(preview_);
  column->addSpacing(kShareDialogGap * 2);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(kShareStatusGap);
  buttons->addStretch(1);
  // The outer optional is empty here, which the caller takes as cancelled.
  auto* cancel = followText(new VoButton(
                                {}, [this] { onDone_(std::nullopt); }, VoButtonVariant::ghost),
                            links_texts::cancel, &VoButton::setLabel);
  cancel->setObjectName(QStringLiteral("local-share-cancel"));
  // selected_ is read at the press, so the last choice counts. For one key per device this is
  // still a LocalShareChoice, only with an empty keyId.
  auto* authorize = followText(new VoButton(
                                   {}, [this] { onDone_(LocalShareChoice{selected_}); }, VoButtonVariant::primary),
                               links_texts::authorize, &VoButton::setLabel);
  authorize->setObjectName(QStringLiteral("local-share-authorize"));
  buttons->addWidget(cancel);
  buttons->addWidget(authorize);
  column->addLayout(buttons);

  // The list holds translated text, so a new language needs the whole refresh(). It comes after
  // select_ and preview_ are created, since refresh() uses both.
  followLanguage(this, [this](const AppLocalizations&) { refresh(); });
  // Font, height and colours all come from the theme, so they are set together again on a theme
  // change. The font goes first because the height is measured from it: a line spacing of 15 and a
  // padding of 6 give 45 + 12 + 8 = 65 pixels.
  const auto restyle = [this] {
    const Vo vo = Vo::of(this);
    preview_->setFont(vo.type.monoSmall().font());
    // Three lines high: a longer line scrolls, and stays selectable whole.
    preview_->setFixedHeight(QFontMetrics(preview_->font()).lineSpacing() * 3 + 2 * kSharePreviewPadding + 8);
    preview_->setStyleSheet(QStringLiteral("QPlainTextEdit { color: %1; background: %2; border: 1px solid %3;"
                                           " border-radius: %4px; padding: %5px; }")
                                .arg(vo.colors.ink.name(), vo.colors.surface.name(), vo.colors.line.name())
                                .arg(VoRadius::control)
                                .arg(kSharePreviewPadding));
  };
  restyle();
  voWatch(this, restyle);
}

void LocalShareDialog::choose(const QString& keyId) {
  // An empty id is never stored, so a set selected_ always names a key.
  selected_ = keyId.isEmpty() ? std::nullopt : std::optional<QString>(keyId);
  refresh();
}

QString LocalShareDialog::preview() const { return preview_->toPlainText(); }

void LocalShareDialog::refresh() {
  const AppLocalizations& l10n = AppLocalizations::inEffect(this);
  const SshKeyItemPtr own = share_->quorindalKey();
  std::vector<VoMenuItem<QString>> items;
  for (const LocalShareKeyEntry& entry : localShareKeyEntries(l10n, keys_, own)) {
    items.push_back(
        {.value = entry.id, .label = entry.label, .icon = entry.id.isEmpty() ? links_icons::key() : VoIcon()});
  }
  // The items go in before the value, so that the value set belongs to an entry of the new list.
  select_->setItems(std::move(items));
  select_->setValue(selected_.value_or(QString()));
  // One key per device previews the line of this device's own key, as does a selected id that is
  // not among keys_. A match in keys_ replaces it.
  SshKeyItemPtr key = own;
  if (selected_) {
    for (const SshKeyItemPtr& candidate : keys_) {
      if (candidate && candidate->id() == *selected_) key = candidate;
    }
  }
  preview_->setPlainText(share_->authorizedLinePreview(key));
}

QCoro::Task<bool> showLocalShareDialog(QWidget* context) {
  if (!context) co_return false;
  ProviderContainer& state = ProviderScope::of(context);
  const std::shared_ptr<LocalShareActions> share = state.read(localShareProvider);
  if (!share) co_return false;
  const QList<SshKeyItemPtr> keys = state.read(vaultProvider)->allOf<SshKeyItem>();
  // The builder holds its own copies of the share pointer and the key list, so the dialog does not
  // lean on this function's variables.
  VoRouteBuilder builder = [share, keys](VoModalRoute& route) -> QWidget* {
    // The route may be gone when the callback runs; the QPointer is then null and the answer is
    // dropped. Otherwise pop() delivers the choice, and dismiss() ends the wait without one.
    QPointer<VoModalRoute> open(&route);
    return new LocalShareDialog(share, keys, [open](std::optional<LocalShareChoice> choice) {
      if (!open) return;
      if (choice)
        open->pop(*choice);
      else
        open->dismiss();
    });
  };
  // Taken before the first co_await, because the context widget can be destroyed while the dialog
  // is open.
  const LifetimeGuard guard = viewGuard(context);
  std::optional<LocalShareChoice> choice;
  if (Vo::of(context).touch()) {
    QCoro::Task<std::optional<LocalShareChoice>> asking =
        showVoSheet<LocalShareChoice>(context, builder, VoSheetOptions{VoSheetSide::bottom});
    choice = co_await std::move(asking);
  } else {
    VoDialogOptions options;
    options.maxWidth = kShareDialogWidth;
    QCoro::Task<std::optional<LocalShareChoice>> asking = showVoDialog<LocalShareChoice>(context, builder, options);
    choice = co_await std::move(asking);
  }
  // Nothing is authorized when the user cancelled or the view went away while the dialog was open.
  if (!choice || guard.gone()) co_return false;
  QCoro::Task<LocalShareOutcome> authorizing = authorizeLocalShare(share, choice->keyId);
  const LocalShareOutcome outcome = co_await std::move(authorizing);
  // The view can also go during the authorization. Only the toast is dropped then; the result is
  // still returned.
  if (!guard.gone()) VoToasts::show(context, localShareOutcomeText(AppLocalizations::inEffect(context), outcome));
  co_return outcome == LocalShareOutcome::authorized;
}

}  // namespace quorindal
