/*
 * Shows a modal form that takes an API key, has it checked and stores it in the vault.
 * showAiKeyDialog puts the widget in a route; submit runs check and storage in that order and pops
 * the route with true only when both got through. checking_ and error_ are the shared state:
 * submit changes them and calls apply, which carries them to the field and the buttons. A rejected
 * key, an unreachable provider or a failed store leaves the form open.
 */
#include "ui/screens/settings/ai_key_dialog.h"

#include "ai/ai_key_store.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/settings/integrations_texts.h"
#include "ui/screens/settings/settings_metrics.h"
#include "ui/theme/brand_mark_icon.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_link_button.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace quorindal {

const Provider<AiKeyChecker> aiKeyCheckerProvider("aiKeyCheckerProvider", [](ProviderRef& ref) {
  const std::shared_ptr<Clock> clock = ref.read(clockProvider);
  // The checker gets the clock by reference, so the deleter holds a share of it: the clock can't
  // be destroyed before the checker is.
  return std::shared_ptr<AiKeyChecker>(new AiKeyChecker(*clock), [clock](AiKeyChecker* c) { delete c; });
});

BrandMark aiProviderMark(AiProvider provider) {
  switch (provider) {
    case AiProvider::anthropic:
      return BrandMark::claude;
    case AiProvider::openai:
      return BrandMark::openai;
    case AiProvider::gemini:
      return BrandMark::gemini;
    case AiProvider::zai:
      return BrandMark::zai;
  }
  // Reached only by a value outside the enumerators listed above; such a value still gets a mark,
  // but an empty label in aiProviderLabel.
  return BrandMark::claude;
}

QString aiProviderLabel(AiProvider provider) {
  switch (provider) {
    case AiProvider::anthropic:
      return QStringLiteral("Anthropic (Claude Code)");
    case AiProvider::openai:
      return QStringLiteral("OpenAI (Codex)");
    case AiProvider::gemini:
      return QStringLiteral("Google Gemini");
    case AiProvider::zai:
      return QStringLiteral("Z.ai (GLM)");
  }
  return {};
}

AiKeyDialog::AiKeyDialog(AiProvider provider, VoModalRoute& route, QWidget* parent)
    : QWidget(parent), provider_(provider), route_(&route) {
  setObjectName(QStringLiteral("ai-key-dialog"));
  const Vo vo = Vo::of(&route);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(settings::kDialogPadding, settings::kDialogPadding, settings::kDialogPadding,
                             settings::kDialogPadding);
  column->setSpacing(settings::kDialogGap);
  auto* head = new QHBoxLayout;
  head->addWidget(
      new BrandMarkIcon(aiProviderMark(provider), settings::kDialogMark, vo.colors.ink, aiProviderLabel(provider)));
  auto* title = new VoText(QString(), [](const Vo& v) { return v.type.title(); });
  head->addWidget(title, 1);
  column->addLayout(head);
  auto* intro = voWrapping(new VoText(QString(), [](const Vo& v) { return v.type.body(); }));
  column->addWidget(intro);
  auto* create = new VoLinkButton(QString(), [this] {
    if (const ProviderScope* scope = ProviderScope::nearest(this)) {
      const std::shared_ptr<UrlOpener> open = scope->container()->read(urlOpenerProvider);
      (*open)(QUrl(AiKeyChecker::keyUrl(provider_)));
    }
  });
  create->setObjectName(QStringLiteral("ai-key-create"));
  column->addWidget(create, 0, Qt::AlignLeft);
  // The label is set in the language in effect below; the paste group brings the reveal control
  // (a pasted key is checked by eye) and no copy, so a stored key never goes back to the clipboard.
  field_ = new VoTextField({.label = QString(),
                            .mono = true,
                            .obscure = true,
                            .autofocus = true,
                            .onSubmitted = [this](const QString&) { submit(); },
                            .pasteable = true});
  field_->setObjectName(QStringLiteral("ai-key"));
  column->addWidget(field_);
  auto* note = voWrapping(new VoText(QString(), [](const Vo& v) { return v.type.smallMuted(); }));
  column->addWidget(note);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = new VoButton(
      QString(),
      [this] {
        // Cancel closes with false, but not while a check runs; the QPointer is null once the
        // route is gone.
        if (route_ && !checking_) route_->pop(false);
      },
      VoButtonVariant::ghost);
  save_ = new VoButton(
      QString(), [this] { submit(); }, VoButtonVariant::primary);
  save_->setObjectName(QStringLiteral("ai-key-ok"));
  buttons->addWidget(cancel_);
  buttons->addWidget(save_);
  column->addLayout(buttons);
  // The widgets were built with empty texts. This fills them and ends in apply, because the save
  // label also depends on checking_.
  followLanguage(this, [this, title, intro, create, note](const AppLocalizations& t) {
    const QString label = aiProviderLabel(provider_);
    title->setText(t.text(integrations_texts::keyTitle, {{"label", label}}));
    intro->setText(t.text(integrations_texts::keyIntro));
    create->setLabel(t.text(integrations_texts::keyCreate));
    field_->setLabel(t.text(integrations_texts::keyLabel));
    note->setText(t.text(integrations_texts::keyNote));
    cancel_->setLabel(t.text(integrations_texts::cancel));
    apply();
  });
}

// Brings the controls in line with checking_ and error_; call it after changing either. During a
// check the field and both buttons are disabled, so the key on screen stays the one being checked.
void AiKeyDialog::apply() {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  save_->setLabel(t.text(checking_ ? integrations_texts::checking : integrations_texts::save));
  save_->setEnabled(!checking_);
  cancel_->setEnabled(!checking_);
  field_->setEnabled(!checking_);
  field_->setError(error_);
}

QCoro::Task<void> AiKeyDialog::submit() {
  // Blanks or a line break pasted around the key are dropped; a key of blanks alone ends here
  // without an error.
  const QString key = field_->text().trimmed();
  if (key.isEmpty() || checking_) co_return;
  const ProviderScope* scope = ProviderScope::nearest(this);
  if (!scope) co_return;
  ProviderContainer& state = *scope->container();
  // The dialog can be destroyed during either wait below, so after each one the guard is asked
  // before any member is touched.
  const LifetimeGuard guard = life_.guard();
  // Set before the first wait, so a second Enter or click returns at the test above.
  checking_ = true;
  error_.reset();
  apply();
  // The coroutine's own share keeps the checker alive until the check ends.
  const std::shared_ptr<AiKeyChecker> checker = state.read(aiKeyCheckerProvider);
  QCoro::Task<AiKeyCheck> checking = checker->check(provider_, key);
  const AiKeyCheck outcome = co_await std::move(checking);
  if (guard.gone()) co_return;
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  const QString label = aiProviderLabel(provider_);
  // Only these two outcomes stop the key; any other goes on to be stored.
  if (outcome == AiKeyCheck::invalid || outcome == AiKeyCheck::unreachable) {
    checking_ = false;
    error_ = t.text(outcome == AiKeyCheck::invalid ? integrations_texts::rejects : integrations_texts::unreachable,
                    {{"label", label}});
    apply();
    // The field lost the focus while disabled: give it back for the next try.
    field_->editor()->setFocus();
    co_return;
  }
  try {
    const std::shared_ptr<VaultRepository> vault = state.read(vaultProvider);
    QCoro::Task<void> storing = storeAiKey(*vault, provider_, key);
    co_await std::move(storing);
  } catch (const std::exception&) {
    // A vault that cannot store (locked meanwhile) leaves the dialog open for another try.
    if (guard.gone()) co_return;
    checking_ = false;
    apply();
    // Has to follow apply, which enables the field again: a disabled widget can't take the focus.
    field_->editor()->setFocus();
    co_return;
  }
  if (guard.gone()) co_return;
  // checking_ stays true here, so the form remains disabled while the route closes.
  if (route_) route_->pop(true);
}

// The dialog's bool result is dropped: the caller learns that it has closed, not whether a key was
// stored.
QCoro::Task<void> showAiKeyDialog(QWidget* context, AiProvider provider) {
  const VoRouteBuilder builder = [provider](VoModalRoute& route) -> QWidget* {
    return new AiKeyDialog(provider, route);
  };
  QCoro::Task<std::optional<bool>> showing =
      showVoDialog<bool>(context, builder, {.maxWidth = settings::kKeyDialogWidth});
  co_await std::move(showing);
}

}  // namespace quorindal
