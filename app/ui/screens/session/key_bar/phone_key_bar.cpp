/*
 * Builds a scrolling row of key caps from the device settings and sends each tap to one
 * KeyBarInput, which holds the session and the armed Ctrl and Alt. Settings changes rebuild the
 * caps through showKeys, modifier changes only repaint them through applyModifiers, and language
 * or mode changes go through applyLanguage. The mode button does not change the mode itself: it
 * calls the owner, which answers with setInputMode. A long press on a cap or on the area around
 * the caps opens the customisation sheet.
 */
#include "ui/screens/session/key_bar/phone_key_bar.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/provider_binding.h"
#include "ui/app/providers.h"
#include "ui/screens/session/key_bar/key_bar_customize_sheet.h"
#include "ui/screens/session/key_bar/key_bar_input.h"
#include "ui/screens/session/key_bar/key_bar_texts.h"
#include "ui/screens/session/phone/phone_icons.h"
#include "ui/screens/session/terminal/terminal_upload.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/util/discard_widget.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScroller>
#include <QTimer>

namespace quorindal {
namespace {

// Widths in pixels: a cap is at least 44 wide, and a text cap keeps 8 free on each side of its
// label.
constexpr int kKeyMinWidth = 44;
constexpr int kKeyInset = 8;
// A press becomes a hold after 500 ms, unless the pointer has by then moved more than 18 pixels,
// counted as horizontal plus vertical travel.
constexpr int kHoldMs = 500;
constexpr int kHoldSlop = 18;

// Shared by sizeHint and paintContent, so that a label is measured in the same font it is drawn
// in. The colour plays no part in measuring, which is why sizeHint passes an empty one.
VoTextStyle barCapStyle(const Vo& vo, const QColor& color) { return vo.type.mono(vo.type.sizeSm(), color, 500); }

// The last item of the list: opens the customisation sheet.
class CustomizeButton : public VoInteractive {
 public:
  explicit CustomizeButton(std::function<void()> onTap, QWidget* parent = nullptr) : VoInteractive(parent) {
    // applyLanguage finds the button by this name to set its semantic label, so the two strings
    // must stay equal.
    setObjectName(QStringLiteral("key-bar-customize"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOnTap(std::move(onTap));
  }
  // 44 - 8 = 36 high; the 8 are the 4 pixels the list layout keeps above and below its items.
  QSize sizeHint() const override { return {kKeyMinWidth, PhoneKeyBar::kHeight - 8}; }

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override {
    const Vo vo = this->vo();
    voDrawBox(painter, QRectF(rect()), VoRadius::control, state.pressed ? vo.colors.pressed() : QColor(Qt::transparent),
              vo.colors.line);
    const QRectF icon((width() - 18) / 2.0, (height() - 18) / 2.0, 18, 18);
    phoneIcon(PhoneIcon::sliders).paint(painter, icon, vo.colors.inkMuted);
  }
};

}  // namespace

// The key's own label is also the fallback for a labelKey that matches none of the four names, so
// a new localised key shows its label until it gets a branch here.
QString keyBarLabel(const AppLocalizations& l10n, const KeyBarKey& key) {
  if (!key.labelKey) return key.label;
  const QString& labelKey = *key.labelKey;
  if (labelKey == QLatin1String("enter")) return l10n.text(key_bar_texts::enter);
  if (labelKey == QLatin1String("delete")) return l10n.text(key_bar_texts::del);
  if (labelKey == QLatin1String("paste")) return l10n.text(key_bar_texts::paste);
  if (labelKey == QLatin1String("file")) return l10n.text(key_bar_texts::file);
  return key.label;
}

// Looks the icon up by key id in a table built on the first call. The null icon returned for an id
// outside the table is what tells sizeHint and paintContent to use the label instead.
VoIcon keyBarIcon(const KeyBarKey& key) {
  static const QHash<QString, PhoneIcon> icons{
      {QStringLiteral("left"), PhoneIcon::chevronLeft},  {QStringLiteral("up"), PhoneIcon::chevronUp},
      {QStringLiteral("down"), PhoneIcon::chevronDown},  {QStringLiteral("right"), PhoneIcon::chevronRight},
      {QStringLiteral("enter"), PhoneIcon::returnArrow}, {QStringLiteral("paste"), PhoneIcon::clipboard},
      {QStringLiteral("file"), PhoneIcon::fileUpload},
  };
  const auto found = icons.constFind(key.id);
  return found == icons.constEnd() ? VoIcon() : phoneIcon(*found);
}

// --- KeyBarKeyCap

KeyBarKeyCap::KeyBarKeyCap(KeyBarKey key, QWidget* parent) : VoInteractive(parent), key_(std::move(key)) {
  setObjectName(QStringLiteral("keybar-") + key_.id);
  // The list scrolls rather than squeezing its keys.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The label's width changes with the language, so the layout has to ask for sizeHint again; a
  // repaint alone would keep the old width.
  followLanguage(this, [this](const AppLocalizations& t) {
    setSemanticLabel(keyBarLabel(t, key_));
    updateGeometry();
    update();
  });
}

// applyModifiers calls this on every cap at each change, so an unchanged state returns before it
// causes a repaint.
void KeyBarKeyCap::setArmed(bool armed) {
  if (armed_ == armed) return;
  armed_ = armed;
  setSelected(armed);
  update();
}

// The width is the content plus 8 on each side, but at least 44. An icon counts as 20, giving 36
// and so 44; a label 40 wide gives 56. The text width is rounded up so that no fraction of a pixel
// is missing when the label is drawn.
QSize KeyBarKeyCap::sizeHint() const {
  const Vo vo = Vo::of(this);
  int content = 20;
  if (keyBarIcon(key_).isNull()) {
    content = int(std::ceil(voTextWidth(keyBarLabel(AppLocalizations::inEffect(this), key_), barCapStyle(vo, {}))));
  }
  return {std::max(kKeyMinWidth, content + 2 * kKeyInset), PhoneKeyBar::kHeight - 8};
}

void KeyBarKeyCap::paintContent(QPainter& painter, const VoInteractionState& state) {
  const Vo vo = this->vo();
  QColor fill = vo.colors.raised;
  QColor border = vo.colors.line;
  QColor ink = vo.colors.ink;
  // Armed wins over pressed: an armed modifier keeps the accent colours while a finger is on it.
  if (armed_) {
    fill = border = vo.colors.accent;
    ink = vo.colors.onAccent;
  } else if (state.pressed) {
    fill = vo.colors.pressed();
  }
  voDrawBox(painter, QRectF(rect()), VoRadius::control, fill, border);
  const VoIcon icon = keyBarIcon(key_);
  if (!icon.isNull()) {
    icon.paint(painter, QRectF((width() - 20) / 2.0, (height() - 20) / 2.0, 20, 20), ink);
  } else {
    // The same inset as in sizeHint, which leaves the label exactly the width that was measured
    // for it.
    voDrawLine(painter, QRectF(rect()).adjusted(kKeyInset, 0, -kKeyInset, 0),
               keyBarLabel(AppLocalizations::inEffect(this), key_), barCapStyle(vo, ink), Qt::AlignHCenter);
  }
}

// --- PhoneKeyBar

PhoneKeyBar::PhoneKeyBar(std::shared_ptr<TerminalSession> session, TerminalInputMode mode,
                         std::function<void()> switchMode, QWidget* parent)
    : QWidget(parent), input_(std::make_unique<KeyBarInput>()), mode_(mode), switchMode_(std::move(switchMode)) {
  setObjectName(QStringLiteral("phone-key-bar"));
  setFixedHeight(kHeight);
  input_->setSession(std::move(session));
  // The session is read when the key is pressed, not captured here, so an upload goes to the
  // session set last by setSession, and nothing happens when there is none.
  input_->setUploadAction([this] {
    if (input_->sharedSession()) importFileToTerminal(this, input_->sharedSession());
  });
  connect(input_.get(), &KeyBarInput::modifiersChanged, this, &PhoneKeyBar::applyModifiers);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 1, 4, 0);
  row->setSpacing(0);
  area_ = new QWidget(this);
  area_->setObjectName(QStringLiteral("key-bar-area"));
  auto* areaLayout = new QHBoxLayout(area_);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(area_);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Lets the list grow to the viewport's width when the keys do not fill it; the stretch that
  // showKeys adds last then takes the spare room and keeps the keys at the left.
  scroll_->setWidgetResizable(true);
  list_ = new QWidget;
  list_->setObjectName(QStringLiteral("key-bar-list"));
  listLayout_ = new QHBoxLayout(list_);
  listLayout_->setContentsMargins(8, 4, 8, 4);
  listLayout_->setSpacing(4);
  scroll_->setWidget(list_);
  voClearScrollBackground(scroll_);
  // With both scroll bars off, this touch gesture is what lets a finger move the list.
  QScroller::grabGesture(scroll_->viewport(), QScroller::TouchGesture);
  areaLayout->addWidget(scroll_);
  hint_ = new VoText(
      QString(), [](const Vo& vo) { return vo.type.ui(11, vo.colors.inkMuted); }, area_);
  hint_->setObjectName(QStringLiteral("key-bar-hint"));
  hint_->setContentsMargins(12, 0, 12, 0);
  areaLayout->addWidget(hint_);
  row->addWidget(area_, 1);
  modeButton_ = new VoIconButton(VoIcon(), QString(), [this] {
    if (switchMode_) switchMode_();
  });
  modeButton_->setObjectName(QStringLiteral("key-bar-input-mode"));
  modeButton_->setSide(40);
  row->addWidget(modeButton_);

  // A long press anywhere on the key area opens the customisation sheet.
  hold_ = new QTimer(this);
  hold_->setSingleShot(true);
  hold_->setInterval(kHoldMs);
  connect(hold_, &QTimer::timeout, this, &PhoneKeyBar::openCustomizeSheet);
  // The caps are not watched here because they report long presses themselves. A press the list
  // ignores climbs to its parents and restarts the timer at each watched one, but the timer is
  // single-shot and so still fires once.
  for (QWidget* target : {area_, scroll_->viewport(), list_, static_cast<QWidget*>(hint_)}) {
    target->installEventFilter(this);
  }

  // Every change of the device settings arrives here, including ones that have nothing to do with
  // the bar; showKeys returns early for those.
  follow(this, deviceSettingsProvider, &DeviceSettingsController::state,
         [this](const DeviceSettings& settings) { showKeys(keyBarKeysFor(settings.keyBarKeyIds)); });
  followLanguage(this, [this](const AppLocalizations&) { applyLanguage(); });
  voWatch(this);
}

// Defined here because the header only forward-declares KeyBarInput, and the unique_ptr needs the
// complete type to delete it.
PhoneKeyBar::~PhoneKeyBar() = default;

void PhoneKeyBar::setSession(std::shared_ptr<TerminalSession> session) { input_->setSession(std::move(session)); }

// Changes only what the mode button shows; the mode itself belongs to the owner.
void PhoneKeyBar::setInputMode(TerminalInputMode mode) {
  if (mode_ == mode) return;
  mode_ = mode;
  applyLanguage();
}

// The cast drops the customise button, which is in the list but is not a KeyBarKeyCap.
QList<KeyBarKeyCap*> PhoneKeyBar::keys() const {
  QList<KeyBarKeyCap*> caps;
  for (QWidget* item : listItems()) {
    if (auto* cap = qobject_cast<KeyBarKeyCap*>(item)) caps << cap;
  }
  return caps;
}

QList<QWidget*> PhoneKeyBar::listItems() const {
  QList<QWidget*> items;
  // isHidden reports an explicit hide, so the answer is also right before the bar itself is on
  // screen, when isVisible would be false for everything.
  if (scroll_->isHidden()) return items;
  for (int i = 0; i < listLayout_->count(); ++i) {
    // The trailing stretch is a layout item without a widget and is skipped here.
    if (QWidget* widget = listLayout_->itemAt(i)->widget()) items << widget;
  }
  return items;
}

// Replaces the whole list when the ids or their order changed. An unchanged list is left alone, so
// the scroll position and a press in progress survive unrelated settings changes.
void PhoneKeyBar::showKeys(const QList<KeyBarKey>& keys) {
  QStringList ids;
  for (const KeyBarKey& key : keys) ids << key.id;
  // The count lets the first call through even when the bar is empty: shownIds_ then already
  // equals the empty list, but the hint still has to be shown.
  if (ids == shownIds_ && listLayout_->count() > 0) return;
  shownIds_ = ids;
  // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
  while (QLayoutItem* item = listLayout_->takeAt(0)) {
    if (QWidget* widget = item->widget()) discardWidget(widget);
    delete item;
  }
  for (const KeyBarKey& key : keys) {
    auto* cap = new KeyBarKeyCap(key, list_);
    // The key is captured by value because the cap outlives the list passed to this call.
    cap->setOnTap([this, key] { input_->press(key); });
    cap->setOnLongPress([this](QPoint) { openCustomizeSheet(); });
    listLayout_->addWidget(cap);
  }
  auto* customize = new CustomizeButton([this] { openCustomizeSheet(); }, list_);
  customize->setOnLongPress([this](QPoint) { openCustomizeSheet(); });
  listLayout_->addWidget(customize);
  listLayout_->addStretch(1);
  // Has to come before applyModifiers, which reaches the caps through listItems and would find
  // none while the scroll area is still hidden from an earlier empty bar. New caps start unarmed
  // and need that call when Ctrl or Alt is already armed.
  scroll_->setVisible(!keys.isEmpty());
  hint_->setVisible(keys.isEmpty());
  applyLanguage();
  applyModifiers();
}

// Sets the texts and also the mode button's icon, so setInputMode calls it as well as the language
// follower.
void PhoneKeyBar::applyLanguage() {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  hint_->setText(t.text(key_bar_texts::noKeys));
  // The button names the mode a press switches to.
  const bool composition = mode_ == TerminalInputMode::composition;
  modeButton_->setIcon(phoneIcon(composition ? PhoneIcon::keyboard : PhoneIcon::shortLines));
  modeButton_->setTip(t.text(composition ? key_bar_texts::directMode : key_bar_texts::compositionMode));
  // Searched for each time because showKeys replaces the button; before the first showKeys there
  // is none.
  if (auto* customize = list_->findChild<VoInteractive*>(QStringLiteral("key-bar-customize"))) {
    customize->setSemanticLabel(t.text(key_bar_texts::customize));
  }
}

// Only the ctrl and alt kinds can be armed. Two caps of the same kind would light together, since
// the state is kept in the input and not in the cap.
void PhoneKeyBar::applyModifiers() {
  for (KeyBarKeyCap* cap : keys()) {
    const KeyBarKind kind = cap->key().kind;
    cap->setArmed((kind == KeyBarKind::ctrl && input_->ctrlArmed()) || (kind == KeyBarKind::alt && input_->altArmed()));
  }
}

void PhoneKeyBar::openCustomizeSheet() {
  // The sheet can also open from a tap or from a cap's own long press; stopping the timer keeps a
  // pending hold from opening it a second time.
  hold_->stop();
  showKeyBarCustomizeSheet(this);
}

// Observes presses for the hold timer without consuming them, so scrolling goes on as usual.
bool PhoneKeyBar::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        holdAt_ = mouse->globalPosition().toPoint();
        hold_->start();
      }
      break;
    }
    case QEvent::MouseMove:
      // Travel is the sum of both axes: 10 across and 8 down make 18 and keep the hold, 12 across
      // and 7 down make 19 and end it.
      if (hold_->isActive() &&
          (static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - holdAt_).manhattanLength() > kHoldSlop) {
        hold_->stop();
      }
      break;
    case QEvent::MouseButtonRelease:
      hold_->stop();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void PhoneKeyBar::paintEvent(QPaintEvent*) {
  const Vo vo = Vo::of(this);
  QPainter painter(this);
  painter.fillRect(rect(), vo.colors.surface);
  // A one-pixel line along the top edge; the row's top margin of 1 keeps the children off it.
  painter.fillRect(QRect(0, 0, width(), 1), vo.colors.line);
}

}  // namespace quorindal
