/*
 * Shows a recovery key as numbered groups that wrap as whole units, with a button that copies it.
 * Dashes split the key for display, while copying takes the stored string as it is, so the numbers
 * stay out of the clipboard. The text form of the groups and the widgets apply the same split and
 * numbering separately, so a change to one needs the same change to the other.
 */
#include "ui/screens/vault/recovery_key_display.h"

#include "core/clock.h"
#include "l10n/follow_text.h"
#include "ui/screens/vault/vault_texts.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_radius.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_clipboard.h"
#include "ui/widgets/vo_flow_layout.h"
#include "ui/widgets/vo_icon.h"
#include "ui/widgets/vo_surface.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_toasts.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace quorindal {

// "AAAA-BBBB" gives " 1 AAAA" and " 2 BBBB"; a tenth group starts with "10 ". Empty parts are
// kept, so an empty key still gives one numbered group without symbols.
QStringList RecoveryKeyDisplay::groupTexts(const QString& key) {
  QStringList shown;
  const QStringList groups = key.split(QLatin1Char('-'));
  for (int i = 0; i < groups.size(); ++i) {
    shown << QStringLiteral("%1 %2").arg(i + 1, 2).arg(groups[i]);
  }
  return shown;
}

RecoveryKeyDisplay::RecoveryKeyDisplay(const QString& key, Clock& clock, QWidget* parent)
    : QWidget(parent), key_(key), clock_(clock) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* box = new VoSurface;
  box->setObjectName("recovery-key-groups");
  box->setBorder([](const VoColors& c) { return c.line; }, VoSurface::all);
  box->setRadius(VoRadius::control);
  auto* flow = new VoFlowLayout(box, 14);
  flow->setContentsMargins(14, 12, 14, 12);
  const QStringList groups = key.split(QLatin1Char('-'));
  for (int i = 0; i < groups.size(); ++i) {
    // One widget holds the number and its symbols, so the flow layout wraps them together.
    auto* group = new QWidget;
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new VoText(QStringLiteral("%1").arg(i + 1, 2),
                              [](const Vo& vo) { return vo.type.monoSmall().withColor(vo.colors.inkMuted); }));
    row->addWidget(new VoText(groups[i], [](const Vo& vo) { return vo.type.mono(vo.type.sizeMd()); }));
    flow->addWidget(group);
  }
  column->addWidget(box);
  auto* copyButton = new VoButton(
      QString(), [this] { copy(); }, VoButtonVariant::secondary);
  followText(copyButton, vault_texts::copy, &VoButton::setLabel);
  copyButton->setObjectName("recovery-key-copy");
  copyButton->setIcon(VoGlyph::copy);
  copyButton->setSmall(true);
  auto* row = new QHBoxLayout;
  row->addWidget(copyButton);
  row->addStretch();
  column->addLayout(row);
}

void RecoveryKeyDisplay::copy() {
  voCopyText(key_);
  VoToasts::show(this, say(this, vault_texts::copiedCleared));
  // The key goes along so that the later clearing can tell this copy from something copied since.
  voClearClipboardLater(clock_, key_);
}

}  // namespace quorindal
