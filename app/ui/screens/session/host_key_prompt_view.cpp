/*
 * Puts a server's host key before the user and turns the answer into a bool. showHostKeyPrompt
 * opens a HostKeyPromptView in a modal route and waits; a button calls onDecision_, which pops the
 * route with the answer. The constructor lays out one of two forms, for a new or a changed key,
 * with most texts still empty, and retell fills them in the current language. In the changed form
 * the replace button has no action until the risk box is ticked.
 */
#include "ui/screens/session/host_key_prompt_view.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/screens/session/session_icons.h"
#include "ui/screens/session/session_metrics.h"
#include "ui/screens/session/session_texts.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_colors.h"
#include "ui/util/link_status_text.h"
#include "ui/util/size_time_format.h"
#include "ui/widgets/signal_mark.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_checkbox.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_text.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace quorindal {
namespace {

// A titled box that shows a fingerprint the user can select and copy.
class FingerprintBlock : public QWidget {
 public:
  // The highlight marks the key the server presents now in a changed-key dialog: it turns both the
  // fingerprint and the frame to the danger colour.
  FingerprintBlock(const QString& fingerprint, bool highlighted) : highlighted_(highlighted) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(session_ui::kFingerprintSide, session_ui::kFingerprintVertical,
                               session_ui::kFingerprintSide, session_ui::kFingerprintVertical);
    column->setSpacing(3);
    title_ = new VoText(QString(), [](const Vo& vo) { return vo.type.label(); });
    column->addWidget(title_);
    auto* value = new QLabel(fingerprint);
    value->setObjectName(QStringLiteral("host-key-fingerprint"));
    // A QLabel otherwise guesses whether its text is markup, and a fingerprint has to appear
    // character for character.
    value->setTextFormat(Qt::PlainText);
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A fingerprint has no spaces to break at: it must not widen the dialog.
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    value->setMinimumWidth(0);
    voBindStockText(value, [highlighted](const Vo& vo) {
      return vo.type.mono(vo.type.sizeSm(), highlighted ? vo.colors.danger : vo.colors.ink);
    });
    column->addWidget(value);
  }

  void setTitle(const QString& title) { title_->setText(title); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const Vo vo = Vo::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    voDrawBox(painter, QRectF(rect()), 6, vo.colors.background,
              highlighted_ ? voWithAlpha(vo.colors.danger, 0.7) : vo.colors.line);
  }

 private:
  VoText* title_;
  bool highlighted_;
};

// The thin danger band across the top of a changed-key dialog.
class DangerBand : public QWidget {
 public:
  DangerBand() { setFixedHeight(session_ui::kDangerBandHeight); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Vo::of(this).colors.danger); }
};

VoText* wrapped(const QString& text, VoText::StyleOf style) { return voWrapping(new VoText(text, std::move(style))); }

}  // namespace

QString hostKeyTargetText(const HostKeyPrompt& prompt) {
  return prompt.port == 22 ? prompt.address : prompt.address + u':' + QString::number(prompt.port);
}

// A new key needs only the target in its sentence. For a changed key the date tells when the
// recorded key was first seen, and a question mark stands in when that moment is not known.
QString hostKeyBodyText(const AppLocalizations& l10n, const HostKeyPrompt& prompt) {
  const QString target = hostKeyTargetText(prompt);
  if (prompt.isNewKey()) return l10n.text(session_texts::firstConnection, {{"target", target}});
  const QString date =
      prompt.previousFirstSeenAt ? shortDate(prompt.previousFirstSeenAt->toDateTime()) : QStringLiteral("?");
  return l10n.text(session_texts::keyDiffers, {{"target", target}, {"date", date}});
}

HostKeyPromptView::HostKeyPromptView(HostKeyPrompt prompt, std::function<void(bool)> onDecision, QWidget* parent)
    : QWidget(parent), prompt_(std::move(prompt)), onDecision_(std::move(onDecision)) {
  setObjectName(QStringLiteral("host-key-prompt"));
  // The form is built before the language is followed, because retell writes to the title, the
  // body and the buttons without testing for null.
  if (prompt_.isNewKey())
    buildNewKey();
  else
    buildChangedKey();
  // A language changed meanwhile (the settings of another device) is taken in place.
  followLanguage(this, [this](const AppLocalizations& t) {
    retell(t);
    // Texts of another length wrap differently and change the height needed, so the route is laid
    // out again if the view sits in one.
    if (VoModalRoute* route = VoModalRoute::of(this)) route->relayout();
  });
}

// Leaves failed_, risk_, buttons_ and fingerprintTitles_ unset, as this form has none of them.
// retell returns before it reaches them, and resizeEvent takes a null buttons_ as its sign to do
// nothing.
void HostKeyPromptView::buildNewKey() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(session_ui::kPromptPadding, session_ui::kPromptPadding, session_ui::kPromptPadding,
                             session_ui::kPromptPadding);
  column->setSpacing(0);
  title_ = wrapped(QString(), [](const Vo& vo) { return vo.type.title(); });
  column->addWidget(title_);
  column->addSpacing(12);
  body_ = wrapped(QString(), [](const Vo& vo) { return vo.type.body(); });
  column->addWidget(body_);
  column->addSpacing(16);
  auto* presented = new FingerprintBlock(prompt_.fingerprint, false);
  // The key type is the same in every language, so it is set once here and retell leaves it alone.
  presented->setTitle(prompt_.keyType);
  column->addWidget(presented);
  column->addSpacing(24);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->addStretch(1);
  refuse_ = new VoButton(
      QString(), [this] { onDecision_(false); }, VoButtonVariant::ghost);
  refuse_->setObjectName(QStringLiteral("host-key-refuse"));
  // Refusing is the answer a stray Enter or Space gives.
  refuse_->setAutofocus(true);
  trust_ = new VoButton(
      QString(), [this] { onDecision_(true); }, VoButtonVariant::primary);
  trust_->setObjectName(QStringLiteral("host-key-trust"));
  row->addWidget(refuse_);
  row->addWidget(trust_);
  column->addLayout(row);
}

// The outer layout has no margins, so that the danger band reaches the edges of the dialog; the
// inner column carries the padding for all the rest. Here the refusing button has both the primary
// look and the focus, while for a new key it has only the focus.
void HostKeyPromptView::buildChangedKey() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(new DangerBand);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(session_ui::kPromptPadding, session_ui::kPromptPadding, session_ui::kPromptPadding,
                             session_ui::kPromptPadding);
  column->setSpacing(0);
  outer->addLayout(column);

  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(12);
  titleRow->addWidget(new VoIconView(shieldCrossIcon(), 28, [](const Vo& vo) { return vo.colors.danger; }), 0,
                      Qt::AlignTop);
  title_ = wrapped(QString(), [](const Vo& vo) { return vo.type.heading().withColor(vo.colors.danger); });
  titleRow->addWidget(title_, 1, Qt::AlignTop);
  column->addLayout(titleRow);
  column->addSpacing(12);
  body_ = wrapped(QString(), [](const Vo& vo) { return vo.type.body(); });
  column->addWidget(body_);
  column->addSpacing(16);
  // The recorded key comes first and plain, the presented one below it and highlighted, so that
  // the two can be compared. Without a recorded fingerprint the first box stays empty.
  auto* recorded = new FingerprintBlock(prompt_.previousFingerprint.value_or(QString()), false);
  column->addWidget(recorded);
  column->addSpacing(8);
  auto* presented = new FingerprintBlock(prompt_.fingerprint, true);
  column->addWidget(presented);
  // The two blocks are not members, so this closure is how retell reaches them. It keeps its own
  // copy of the prompt, and the blocks are children of the view that holds the closure.
  fingerprintTitles_ = [recorded, presented, prompt = prompt_](const AppLocalizations& t) {
    QString recordedTitle = t.text(session_texts::recorded) + QStringLiteral(" · ");
    if (prompt.previousFirstSeenAt) recordedTitle += shortDate(prompt.previousFirstSeenAt->toDateTime());
    recorded->setTitle(recordedTitle);
    presented->setTitle(t.text(session_texts::presented) + QStringLiteral(" · ") + prompt.keyType);
  };
  column->addSpacing(16);
  auto* failedRow = new QHBoxLayout;
  failedRow->setSpacing(12);
  auto* mark = new SignalMark(60);
  mark->setColor(Vo::of(this).colors.danger);
  failedRow->addWidget(mark, 0, Qt::AlignVCenter);
  failed_ = wrapped(QString(), [](const Vo& vo) { return vo.type.ui(vo.type.sizeSm(), vo.colors.danger); });
  failedRow->addWidget(failed_, 1);
  column->addLayout(failedRow);
  column->addSpacing(16);
  // The box starts unticked and reports each change to setUnderstood, the one place that gives the
  // replace button its action or takes it away.
  risk_ = new VoCheckbox(
      false, [this](bool on) { setUnderstood(on); }, QString());
  risk_->setObjectName(QStringLiteral("host-key-understand"));
  column->addWidget(risk_);
  column->addSpacing(16);

  refuse_ = new VoButton(
      QString(), [this] { onDecision_(false); }, VoButtonVariant::primary);
  refuse_->setObjectName(QStringLiteral("host-key-keep-blocked"));
  refuse_->setAutofocus(true);
  // Enabled only once the risk is acknowledged (a button without an action is disabled).
  trust_ = new VoButton(QString(), {}, VoButtonVariant::danger);
  trust_->setObjectName(QStringLiteral("host-key-replace"));
  // Kept as a member because resizeEvent switches its direction. The stretch must stay the first
  // item while the buttons are in a row, since it is removed by its index.
  buttons_ = new QBoxLayout(QBoxLayout::LeftToRight);
  buttons_->setSpacing(8);
  buttons_->addStretch(1);
  buttons_->addWidget(refuse_);
  buttons_->addWidget(trust_);
  column->addLayout(buttons_);
}

void HostKeyPromptView::retell(const AppLocalizations& t) {
  const bool newKey = prompt_.isNewKey();
  title_->setText(t.text(newKey ? session_texts::unknownHostKey : session_texts::keyBlocked));
  body_->setText(hostKeyBodyText(t, prompt_));
  refuse_->setLabel(t.text(newKey ? session_texts::refuse : session_texts::keepBlocked));
  trust_->setLabel(t.text(newKey ? session_texts::trustAndContinue : session_texts::forgetOldKey));
  // The rest exists only in the changed-key form. For a new key, fingerprintTitles_ is an empty
  // function, which throws when called, and the two widgets are null.
  if (newKey) return;
  fingerprintTitles_(t);
  failed_->setText(linkStatusText(t, LinkStatus{.state = LinkState::failed, .reason = reasons::hostKeyChanged}));
  risk_->setLabel(t.text(session_texts::understandRisk));
}

// Keeps the flag, the box and the button in step. Unticking takes the action away again, so the
// replace button works only while the box is ticked.
void HostKeyPromptView::setUnderstood(bool on) {
  understood_ = on;
  risk_->setValue(on);
  trust_->setOnPressed(on ? std::function<void()>([this] { onDecision_(true); }) : std::function<void()>());
}

bool HostKeyPromptView::buttonsStacked() const { return buttons_ && buttons_->direction() == QBoxLayout::TopToBottom; }

void HostKeyPromptView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!buttons_) return;
  // With a limit of 460, a view 508 wide leaves 460 and keeps the row, while one 507 wide leaves
  // 459 and stacks the buttons.
  const bool stack = width() - 48 < kButtonRowWidth;
  // Only a real change of direction goes on. A second pass in the same direction would take a
  // button out of the layout instead of the stretch, or add a second stretch.
  if (stack == buttonsStacked()) return;
  buttons_->setDirection(stack ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  // The stretch that right-aligns the row has no place in a stacked column.
  if (stack)
    delete buttons_->takeAt(0);
  else
    buttons_->insertStretch(0, 1);
  refuse_->setExpand(stack);
  trust_->setExpand(stack);
}

QCoro::Task<bool> showHostKeyPrompt(QWidget* context, HostKeyPrompt prompt) {
  if (!context) co_return false;
  VoDialogOptions options;
  // A changed key is answered only by its buttons.
  options.dismissible = prompt.isNewKey();
  options.maxWidth = 560;
  QCoro::Task<std::optional<bool>> asking = showVoDialog<bool>(
      context,
      [prompt](VoModalRoute& route) -> QWidget* {
        // The route may already be gone when a button calls back, so it is held weakly and a late
        // answer is dropped.
        QPointer<VoModalRoute> open(&route);
        return new HostKeyPromptView(prompt, [open](bool trust) {
          if (open) open->pop(trust);
        });
      },
      options);
  const std::optional<bool> answer = co_await std::move(asking);
  // A dialog that closes without an answer gives an empty optional, which counts as a refusal.
  co_return answer.value_or(false);
}

}  // namespace quorindal
