#include "ui/screens/session/compose_bar.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/screens/session/key_bar/key_bar_texts.h"
#include "ui/screens/session/phone/phone_icons.h"
#include "ui/screens/session/phone/phone_texts.h"
#include "ui/shell/view_actions.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_text.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QTouchEvent>

namespace quorindal {

namespace {

constexpr int kBarHeight = 48;
constexpr int kFieldHeight = 36;

// The field's box: raised, its border in the accent while the field has the focus.
class FieldBox : public QWidget {
 public:
  explicit FieldBox(QWidget* parent = nullptr) : QWidget(parent) {}
  QLineEdit* field = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    const Vo vo = Vo::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = field && field->hasFocus();
    voDrawBox(painter, QRectF(rect()), VoRadius::control, vo.colors.raised,
              focused ? vo.colors.accent : vo.colors.line);
  }
};

VoTextStyle fieldStyle(const Vo& vo, bool enabled) {
  return vo.type.mono(vo.type.sizeBase(), enabled ? vo.colors.ink : vo.colors.inkDisabled());
}

}  // namespace

// --- ComposeHoldDetector

ComposeHoldDetector::ComposeHoldDetector(QWidget* watched, std::function<void()> onHold)
    : QObject(watched), onHold_(std::move(onHold)), timer_(new QTimer(this)) {
  timer_->setSingleShot(true);
  timer_->setInterval(kHoldMs);
  connect(timer_, &QTimer::timeout, this, [this] {
    reset();
    if (onHold_) onHold_();
  });
  watched->installEventFilter(this);
  watched->setAttribute(Qt::WA_AcceptTouchEvents);
}

void ComposeHoldDetector::reset() {
  timer_->stop();
  tracking_ = false;
  start_ = {};
}

void ComposeHoldDetector::down(QPoint position) {
  if (tracking_) {  // a second finger
    reset();
    return;
  }
  tracking_ = true;
  start_ = position;
  timer_->start();
}

void ComposeHoldDetector::move(QPoint position) {
  if (tracking_ && (position - start_).manhattanLength() > kSlop) reset();
}

bool ComposeHoldDetector::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        down(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
      }
      break;
    case QEvent::MouseMove:
      move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
      break;
    case QEvent::MouseButtonRelease:
      reset();
      break;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate: {
      const auto* touch = static_cast<QTouchEvent*>(event);
      if (touch->points().size() > 1) {
        reset();
      } else if (!touch->points().isEmpty()) {
        const QPoint at = touch->points().first().globalPosition().toPoint();
        if (event->type() == QEvent::TouchBegin) {
          down(at);
        } else {
          move(at);
        }
      }
      break;
    }
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      reset();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

// --- ComposeBar

ComposeBar::ComposeBar(SendAction send, std::function<void()> directMode, bool autofocus, bool enabled, QWidget* parent)
    : QWidget(parent),
      sendAction_(std::move(send)),
      directMode_(std::move(directMode)),
      autofocus_(autofocus),
      enabled_(enabled) {
  setObjectName(QStringLiteral("compose-bar"));
  setFixedHeight(kBarHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 1, 4, 0);
  row->setSpacing(0);

  history_ = new VoIconButton(phoneIcon(PhoneIcon::history), QString());
  history_->setObjectName(QStringLiteral("compose-history"));
  history_->setSide(40);
  row->addWidget(history_);

  auto* box = new FieldBox;
  box_ = box;
  box_->setFixedHeight(kFieldHeight);
  auto* grid = new QGridLayout(box_);
  grid->setContentsMargins(12, 0, 12, 0);
  field_ = new QLineEdit(box_);
  field_->setObjectName(QStringLiteral("compose-field"));
  field_->setFrame(false);
  field_->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhPreferLatin);
  box->field = field_;
  placeholder_ =
      new VoText(QString(), [](const Vo& vo) { return vo.type.mono(vo.type.sizeBase(), vo.colors.inkMuted); });
  placeholder_->setObjectName(QStringLiteral("compose-placeholder"));
  placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
  grid->addWidget(placeholder_, 0, 0, Qt::AlignVCenter);
  grid->addWidget(field_, 0, 0, Qt::AlignVCenter);
  row->addWidget(box_, 1);

  send_ = new VoIconButton(phoneIcon(PhoneIcon::sendArrow), QString());
  send_->setObjectName(QStringLiteral("compose-send"));
  send_->setSide(40);
  row->addWidget(send_);
  direct_ = new VoIconButton(phoneIcon(PhoneIcon::keyboard), QString(), [this] {
    if (directMode_) directMode_();
  });
  direct_->setObjectName(QStringLiteral("compose-direct"));
  direct_->setSide(40);
  row->addWidget(direct_);

  // Return sends and keeps the keyboard up; the arrows browse the history.
  connect(field_, &QLineEdit::returnPressed, this, &ComposeBar::sendNow);
  connect(field_, &QLineEdit::textChanged, this,
          [this](const QString& text) { placeholder_->setVisible(text.isEmpty()); });
  field_->installEventFilter(this);
  new ComposeHoldDetector(field_, [this] { openHistoryMenu(box_); });

  follow(this, composeHistoryProvider, [this](const QStringList& entries) { applyHistory(entries); });
  followLanguage(this, [this](const AppLocalizations& t) {
    placeholder_->setText(t.text(phone_texts::composePlaceholder));
    history_->setTip(t.text(phone_texts::history));
    send_->setTip(t.text(phone_texts::send));
    direct_->setTip(t.text(key_bar_texts::directMode));
  });
  voWatch(this, [this] { applyLook(); });
  setSendEnabled(enabled);
}

ComposeHistory& ComposeBar::history() const { return *ProviderScope::of(this).read(composeHistoryProvider); }

void ComposeBar::setSendEnabled(bool enabled) {
  enabled_ = enabled;
  send_->setOnPressed(enabled ? std::function<void()>([this] { sendNow(); }) : std::function<void()>());
  applyLook();
}

void ComposeBar::applyHistory(const QStringList& entries) {
  history_->setOnPressed(entries.isEmpty() ? std::function<void()>()
                                           : std::function<void()>([this] { openHistoryMenu(history_); }));
}

void ComposeBar::applyLook() {
  const Vo vo = Vo::of(this);
  voStyleStockText(field_, fieldStyle(vo, enabled_), vo.colors);
  // The selection in ink rather than the accent.
  QPalette palette = field_->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Highlight, voWithAlpha(vo.colors.ink, 0.2));
    palette.setColor(group, QPalette::HighlightedText, vo.colors.ink);
  }
  if (palette != field_->palette()) field_->setPalette(palette);
  update();
}

void ComposeBar::sendNow() {
  if (!enabled_) return;
  const QString text = field_->text();
  // Read before sending: the prompt is still on the cursor's line.
  const bool secret = secretInput_ && secretInput_();
  if (sendAction_) sendAction_(text + QLatin1Char('\n'));
  if (!secret) history().add(text);
  field_->clear();
  recall_.stop();
  if (!field_->hasFocus()) field_->setFocus(Qt::OtherFocusReason);
}

void ComposeBar::recall(int step) {
  if (const std::optional<QString> shown = recall_.step(history().value(), field_->text(), step)) showText(*shown);
}

void ComposeBar::showText(const QString& text) {
  field_->setText(text);
  field_->setCursorPosition(int(text.size()));
}

QCoro::Task<void> ComposeBar::openHistoryMenu(QWidget* anchor) {
  const LifetimeGuard guard = viewGuard(this);
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  const QStringList entries = history().value();
  VoMenuEntries<QString> items;
  for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
    items.push_back(VoMenuItem<QString>{*it, *it, VoIcon(), std::nullopt, false, std::nullopt, std::nullopt});
  }
  if (items.empty()) {
    items.push_back(VoMenuItem<QString>{QString(), t.text(phone_texts::noCommandYet), phoneIcon(PhoneIcon::history),
                                        std::nullopt, false, std::nullopt, std::nullopt});
  }
  const QPoint corner = anchor && anchor->isVisible() ? anchor->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
  QCoro::Task<std::optional<QString>> choosing = showVoMenu(this, std::move(items), corner);
  const std::optional<QString> chosen = co_await std::move(choosing);
  if (guard.gone() || !chosen || chosen->isEmpty()) co_return;
  recall_.stop();
  showText(*chosen);
  field_->setFocus(Qt::OtherFocusReason);
}

bool ComposeBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_) {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
        recall(key->key() == Qt::Key_Up ? -1 : +1);
        return true;
      }
    } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
      box_->update();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ComposeBar::paintEvent(QPaintEvent*) {
  const Vo vo = Vo::of(this);
  QPainter painter(this);
  painter.fillRect(rect(), vo.colors.surface);
  painter.fillRect(QRect(0, 0, width(), 1), vo.colors.line);
}

void ComposeBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (autofocus_ && !focusedOnce_) {
    focusedOnce_ = true;
    field_->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace quorindal
