#include "ui/widgets/vo_secret_field.h"

#include "l10n/localization_scope.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_clipboard.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_surface.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_toasts.h"
#include "ui/widgets/widget_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorindal {

VoSecretField::VoSecretField(const QString& label, const std::optional<QString>& value, bool canReveal, bool mono,
                             bool multiline, const std::optional<QString>& revealNote, QWidget* parent)
    : QWidget(parent),
      value_(value),
      canReveal_(canReveal),
      mono_(mono),
      multiline_(multiline),
      revealNote_(revealNote) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 12);
  column->setSpacing(0);
  auto* header = new QHBoxLayout;
  header->setSpacing(4);
  label_ = new VoText(label, [](const Vo& v) { return v.type.label(); });
  header->addWidget(label_, 1);
  reveal_ = new VoButton(QString(), {}, VoButtonVariant::ghost);
  reveal_->setSmall(true);
  reveal_->setObjectName("secret-reveal");
  copy_ = new VoButton(QString(), {}, VoButtonVariant::ghost);
  copy_->setSmall(true);
  copy_->setIcon(VoGlyph::copy);
  copy_->setObjectName("secret-copy");
  header->addWidget(reveal_);
  header->addWidget(copy_);
  column->addLayout(header);
  column->addSpacing(4);
  auto* box = new VoSurface;
  box->setFill([](const VoColors& c) { return c.background; });
  box->setBorder([](const VoColors& c) { return c.line; }, VoSurface::all);
  box->setRadius(VoRadius::control);
  auto* inside = new QVBoxLayout(box);
  inside->setContentsMargins(12, 8, 12, 8);
  masked_ = new VoText(QString(), [this](const Vo& v) {
    const int size = mono_ ? v.type.sizeSm() : v.type.sizeBase();
    return mono_ ? v.type.mono(size, v.colors.inkMuted) : v.type.ui(size, v.colors.inkMuted);
  });
  shown_ = new QLabel;
  shown_->setTextFormat(Qt::PlainText);  // a secret is never markup
  shown_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  shown_->setWordWrap(true);
  voBindStockText(shown_, [this](const Vo& v) {
    const int size = mono_ ? v.type.sizeSm() : v.type.sizeBase();
    return mono_ ? v.type.mono(size) : v.type.ui(size);
  });
  inside->addWidget(masked_);
  inside->addWidget(shown_);
  box_ = box;
  column->addWidget(box);
  note_ = new VoText(revealNote_.value_or(QString()),
                     [](const Vo& v) { return v.type.ui(v.type.sizeSm(), v.colors.warning); });
  note_->setMaxLines(0);
  column->addSpacing(6);
  column->addWidget(note_);
  voWatch(this, [this] { refresh(); });
  followLanguage(this, [this](const AppLocalizations&) { refresh(); });
}

void VoSecretField::setValue(const std::optional<QString>& value) {
  value_ = value;
  refresh();
}

void VoSecretField::setLabel(const QString& label) { label_->setText(label); }

void VoSecretField::setRevealNote(const std::optional<QString>& note) {
  revealNote_ = note;
  note_->setText(note.value_or(QString()));
  refresh();
}

void VoSecretField::setCanReveal(bool canReveal) {
  canReveal_ = canReveal;
  refresh();
}

QString VoSecretField::shownText() const {
  if (isShown() && value_) return *value_;
  if (!hasValue()) return QStringLiteral("·");
  return QString(multiline_ ? 24 : 12, QChar(0x2022));
}

void VoSecretField::toggleReveal() {
  if (!isActive()) return;
  revealed_ = !revealed_;
  refresh();
}

void VoSecretField::copy() {
  if (!isActive()) return;
  const QString secret = *value_;
  voCopyText(secret);
  if (pendingClear_) pendingClear_->cancel();
  pendingClear_ = voClearClipboardLater(clock_ ? *clock_ : Clock::system(), secret);
  VoToasts::show(this, AppLocalizations::inEffect(this).text(widget_texts::copiedClearedSoon));
}

void VoSecretField::refresh() {
  const Vo vo = Vo::of(this);
  const bool shown = isShown();
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  reveal_->setLabel(t.text(shown ? widget_texts::hide : widget_texts::reveal));
  copy_->setLabel(t.text(widget_texts::copy));
  reveal_->setOnPressed(isActive() ? [this] { toggleReveal(); } : std::function<void()>());
  copy_->setOnPressed(isActive() ? [this] { copy(); } : std::function<void()>());
  const QString why = canReveal_ ? QString() : t.text(widget_texts::revealNeedsUnlock);
  reveal_->setTooltip(why);
  copy_->setTooltip(why);
  masked_->setVisible(!shown);
  masked_->setText(shownText());
  shown_->setVisible(shown);
  shown_->setText(shown ? *value_ : QString());
  const int size = mono_ ? vo.type.sizeSm() : vo.type.sizeBase();
  const VoTextStyle style = mono_ ? vo.type.mono(size) : vo.type.ui(size);
  shown_->setMaximumHeight(int(style.lineHeightPx() * (multiline_ ? 24 : 4)) + 1);
  note_->setVisible(shown && revealNote_.has_value());
}

}  // namespace quorindal
