/*
 * Shows one pinned host key as a column of label and value rows, with a button that forgets it in
 * the footer. The constructor stores the pin, both callbacks and the reference time, because the
 * whole panel is built again when the language changes and each build reads them afresh. Clicks
 * only pass on to the callbacks; nothing here touches the vault.
 */
#include "ui/screens/parc/known_hosts/known_host_inspector.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/screens/parc/known_hosts/known_hosts_controller.h"
#include "ui/screens/parc/known_hosts/known_hosts_texts.h"
#include "ui/screens/parc/parc_note.h"
#include "ui/util/discard_widget.h"
#include "ui/util/size_time_format.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorindal {

KnownHostInspector::KnownHostInspector(KnownHostItemPtr pin, std::function<void()> onClose,
                                       std::function<void()> onForget, const AppLocalizations& t, Timestamp now,
                                       QWidget* parent)
    : QWidget(parent), pin_(std::move(pin)), onClose_(std::move(onClose)), onForget_(std::move(onForget)), now_(now) {
  setObjectName(QStringLiteral("known-host-inspector"));
  // The layout must exist before build(), which adds the panel through layout().
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  build(t);
  // Here now is the localizations, not the timestamp parameter. The locale check skips the rebuild
  // when the texts are already in that language.
  followLanguage(this, [this](const AppLocalizations& now) {
    if (now.localeName() != language_) build(now);
  });
}

// Replaces both inspector_ and forget_, so a pointer taken from forgetButton() must be fetched
// again after a language change.
void KnownHostInspector::build(const AppLocalizations& t) {
  language_ = t.localeName();
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(new VoKeyValue(t.text(known_hosts_texts::address), pin_->address(), true));
  column->addWidget(new VoKeyValue(t.text(known_hosts_texts::port), QString::number(pin_->port()), true));
  column->addWidget(new VoKeyValue(t.text(known_hosts_texts::keyType), pin_->keyType(), true));
  auto* fingerprint = new VoKeyValue(t.text(known_hosts_texts::fingerprint), pin_->fingerprintSha256(), true, true);
  fingerprint->setObjectName(QStringLiteral("known-host-fingerprint"));
  column->addWidget(fingerprint);
  // The relative part counts from now_, fixed at construction, so a rebuild in another language
  // keeps the same reference time.
  const QDateTime seen = pin_->firstSeenAt().toDateTime();
  column->addWidget(
      new VoKeyValue(t.text(known_hosts_texts::firstSeen),
                     t.text(known_hosts_texts::firstSeenValue,
                            {{"date", shortDate(seen)}, {"relative", relativeTime(t, pin_->firstSeenAt(), now_)}})));
  column->addWidget(new VoSectionTitle(t.text(known_hosts_texts::section)));
  column->addWidget(
      wrappedNote(t.text(known_hosts_texts::explanation), [](const Vo& vo) { return vo.type.smallMuted(); }));

  auto* footer = new QWidget;
  auto* row = new QHBoxLayout(footer);
  row->setContentsMargins(16, 10, 16, 10);
  forget_ = new VoButton(
      t.text(known_hosts_texts::forget),
      [this] {
        // An empty std::function throws when called, hence the test.
        if (onForget_) onForget_();
      },
      VoButtonVariant::danger);
  forget_->setObjectName(QStringLiteral("known-host-forget"));
  forget_->setSmall(!Vo::of(this).touch());
  row->addWidget(forget_);
  row->addStretch(1);

  // Null on the first build; later the previous panel goes before the new one takes its place.
  if (inspector_) discardWidget(inspector_);
  inspector_ = new VoInspector(
      pinEndpoint(*pin_), pin_->keyType(), body,
      [this] {
        if (onClose_) onClose_();
      },
      {}, footer);
  layout()->addWidget(inspector_);
}

}  // namespace quorindal
