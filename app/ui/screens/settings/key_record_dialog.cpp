/*
 * Records a key combination in a modal dialog and returns the user's choice. While the dialog
 * exists, an event filter on the whole application sends key presses to the recorder, and
 * showCaptured() mirrors the recorder's state in the box, the chips and the Save button. The
 * buttons end the route with a result of kind reset, disable or set, while Cancel and the
 * recorder's cancel outcome dismiss it.
 */
#include "ui/screens/settings/key_record_dialog.h"

#include "l10n/follow_text.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_flow_layout.h"
#include "ui/widgets/vo_key_hint.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_platform.h"
#include "ui/widgets/vo_text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quorindal {
namespace {

const Text kHint{"keyRecord.hint", "Press the combination to use, then Save. Esc cancels.",
                 "Appuyez sur la combinaison à utiliser, puis Enregistrer. Échap annule."};
const Text kWaiting{"keyRecord.waiting", "Waiting for a key…", "En attente d'une touche…"};
const Text kDefault{"keyRecord.default", "Default", "Par défaut"};
const Text kDisable{"keyRecord.disable", "Disable", "Désactiver"};
const Text kCancel{"keyRecord.cancel", "Cancel", "Annuler"};
const Text kSave{"keyRecord.save", "Save", "Enregistrer"};

// The record box: its border turns to the accent colour once a combination is captured.
class RecordBox : public QWidget {
 public:
  // The box holds no state of its own: it asks the callback at each paint, so whoever changes the
  // capture must also call update(). Watching the theme keeps the border in the current colours.
  explicit RecordBox(std::function<bool()> captured) : captured_(std::move(captured)) {
    setObjectName(QStringLiteral("shortcut-record-box"));
    setFixedHeight(56);
    voWatch(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const Vo vo = Vo::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(captured_() ? vo.colors.accent : vo.colors.line, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), VoRadius::control, VoRadius::control);
  }

 private:
  std::function<bool()> captured_;
};

}  // namespace

KeyRecordDialog::KeyRecordDialog(Words label, VoModalRoute& route, const QWidget* context)
    : route_(route), apple_(isApplePlatform(context)) {
  setObjectName(QStringLiteral("shortcut-recorder"));
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(QStringLiteral("shortcut-record"));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);
  auto* title = new VoText(QString(), [](const Vo& vo) {
    VoTextStyle style = vo.type.ui(17, std::nullopt, 600);
    style.lineHeight = 1.25;
    return style;
  });
  title->setObjectName(QStringLiteral("shortcut-record-title"));
  column->addWidget(followWords(title, std::move(label), &VoText::setText));
  column->addSpacing(8);
  auto* hint =
      followText(new VoText(QString(), [](const Vo& vo) { return vo.type.smallMuted(); }), kHint, &VoText::setText);
  voWrapping(hint);
  column->addWidget(hint);
  column->addSpacing(16);

  // The callback reads recorder_ through the dialog, which owns the box as part of its layout.
  box_ = new RecordBox([this] { return recorder_.captured().has_value(); });
  auto* boxRow = new QHBoxLayout(box_);
  boxRow->setAlignment(Qt::AlignCenter);
  waiting_ =
      followText(new VoText(QString(), [](const Vo& vo) { return vo.type.smallMuted(); }), kWaiting, &VoText::setText);
  boxRow->addWidget(waiting_);
  chips_ = new QWidget;
  auto* chipRow = new QHBoxLayout(chips_);
  chipRow->setContentsMargins(0, 0, 0, 0);
  chipRow->setSpacing(6);
  boxRow->addWidget(chips_);
  column->addWidget(box_);
  column->addSpacing(16);

  auto* buttons = new QWidget;
  auto* flow = new VoFlowLayout(buttons, 8, Qt::AlignRight);
  flow->setContentsMargins(0, 0, 0, 0);
  // Makes one small button, names it and adds it to the row; the returned pointer is needed only
  // for Save.
  const auto add = [&](const Text& text, VoButtonVariant variant, const char* key, std::function<void()> press) {
    auto* button = followText(new VoButton(QString(), std::move(press), variant), text, &VoButton::setLabel);
    button->setSmall(true);
    // The buttons work by mouse and never take the keyboard focus, which stays with the dialog.
    button->setFocusPolicy(Qt::NoFocus);
    if (key) button->setObjectName(QString::fromLatin1(key));
    flow->addWidget(button);
    return button;
  };
  add(kDefault, VoButtonVariant::secondary, "shortcut-reset", [this] {
    route_.pop(RecordResult{RecordKind::reset, std::nullopt});
  });
  add(kDisable, VoButtonVariant::secondary, "shortcut-disable", [this] {
    route_.pop(RecordResult{RecordKind::disable, std::nullopt});
  });
  add(kCancel, VoButtonVariant::secondary, "shortcut-cancel", [this] { route_.dismiss(); });
  // Starts without an action, as there is nothing to save yet; showCaptured() supplies one.
  save_ = add(kSave, VoButtonVariant::primary, "shortcut-save", {});
  column->addWidget(buttons);

  // Sets the starting state, with the waiting text visible and no chips, before the first key can
  // arrive.
  showCaptured();
  // Every key goes to the recorder while it is open, before any shortcut of the application.
  qApp->installEventFilter(this);
}

// The destructor body runs before the members are destroyed, so no key can reach recorder_ while
// it is being torn down.
KeyRecordDialog::~KeyRecordDialog() { qApp->removeEventFilter(this); }

void KeyRecordDialog::showEvent(QShowEvent*) { setFocus(Qt::OtherFocusReason); }

// Returning true ends the delivery of an event, so keys never reach the focused widget; other
// events pass through untouched.
bool KeyRecordDialog::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    // Accepting the override tells Qt not to trigger a matching shortcut and to send the key as a
    // normal KeyPress, which is the event recorded below.
    case QEvent::ShortcutOverride:
      event->accept();
      return true;
    case QEvent::KeyRelease:
      return true;
    case QEvent::KeyPress:
      break;
    default:
      return false;
  }
  // Keys are still swallowed while the dialog closes, but no longer handled, so a second press
  // cannot close the route again.
  if (route_.isClosing()) return true;
  switch (recorder_.handle(*static_cast<QKeyEvent*>(event))) {
    case KeyRecorder::Outcome::cancel:
      route_.dismiss();
      break;
    case KeyRecorder::Outcome::captured:
      showCaptured();
      break;
    case KeyRecorder::Outcome::ignored:
      break;
  }
  return true;
}

// Brings the widgets in line with the recorder. Each new combination replaces the previous one, so
// the user can try several before saving.
void KeyRecordDialog::showCaptured() {
  const std::optional<KeyCombo>& combo = recorder_.captured();
  waiting_->setVisible(!combo);
  chips_->setVisible(combo.has_value());
  // The chips of one combination: a handful of small widgets, replaced with the combination.
  while (QLayoutItem* item = chips_->layout()->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  if (combo) {
    for (const QString& key : combo->labelKeys(apple_)) chips_->layout()->addWidget(new VoKeyHint(key));
  }
  // With no combination, Save gets an empty function and does nothing. Otherwise the result is
  // read at the moment of the press, so it is the latest capture.
  save_->setOnPressed(combo ? std::function<void()>([this] {
    route_.pop(RecordResult{RecordKind::set, recorder_.captured()});
  })
                            : std::function<void()>());
  box_->update();
}

// Opens the dialog and waits for its result. The label is copied into the builder, so it does not
// depend on the caller's copy.
QCoro::Task<std::optional<RecordResult>> recordShortcut(QWidget* context, Words label) {
  QCoro::Task<std::optional<RecordResult>> recording = showVoDialog<RecordResult>(
      context, [context, label](VoModalRoute& route) -> QWidget* { return new KeyRecordDialog(label, route, context); },
      {.maxWidth = 420});
  co_return co_await std::move(recording);
}

}  // namespace quorindal
