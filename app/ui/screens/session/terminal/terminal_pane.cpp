/*
 * Connects one session to the widget that draws its terminal. Theme, settings and font size meet
 * in applyLook(), which hands the view a new look; the link state goes through applyLink(), which
 * sets read-only, dimming and whether the overlay takes the mouse. Touches on the view are watched
 * for a pinch, whose new size is written to the device settings and comes back through the same
 * subscription as any other change. Menu choices and search jumps end in the controller.
 */
#include "ui/screens/session/terminal/terminal_pane.h"

#include "l10n/app_localizations.h"
#include "ssh/session/terminal_session.h"
#include "ssh/terminal/terminal_emulator.h"
#include "ui/app/device_settings.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/settings_controller.h"
#include "ui/screens/session/session_texts.h"
#include "ui/screens/session/terminal/terminal_font_size_indicator.h"
#include "ui/screens/session/terminal/terminal_pane_controller.h"
#include "ui/screens/session/terminal/terminal_pinch_zoom.h"
#include "ui/screens/session/terminal/terminal_search.h"
#include "ui/screens/session/terminal/terminal_view.h"
#include "ui/theme/terminal_palettes.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_platform.h"

#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>
#include <QTouchEvent>

namespace quorindal {

namespace {

constexpr int kIndicatorInset = 8;

// The controller takes Ctrl+Shift with C or V as copy and paste, while Ctrl+C alone goes on to the
// terminal.
QString shortcutHint(const QWidget* widget, QChar letter) {
  return isApplePlatform(widget) ? QStringLiteral("⌘") + letter : QStringLiteral("Ctrl+Shift+") + letter;
}

// Connecting is not counted as down: the terminal is read-only then, but not dimmed.
bool linkIsDown(LinkState state) { return state == LinkState::reconnecting || state == LinkState::offline; }

}  // namespace

TerminalPane::TerminalPane(std::shared_ptr<TerminalSession> session, bool autofocus, QWidget* parent)
    : QWidget(parent),
      session_(std::move(session)),
      controller_(std::make_unique<TerminalPaneController>(session_->terminal())),
      view_(new TerminalView(*controller_, this)),
      indicator_(new TerminalFontSizeIndicator(this)),
      autofocus_(autofocus) {
  setObjectName(QStringLiteral("terminal-pane"));
  view_->setContextMenuHandler([this](QPoint position) { openMenu(position); });
  connect(session_.get(), &TerminalSession::linkChanged, this, [this] { applyLink(true); });
  // The first state is no transition, so it is applied without a fade.
  applyLink(false);
  voWatch(this, [this] { applyLook(); });
  follow(this, settingsProvider, &SettingsController::state, [this](const AppSettings& settings) {
    settingsPaletteId_ = settings.terminalPaletteId;
    fontFamily_ = settings.terminalFontFamily;
    applyLook();
  });
  follow(this, deviceSettingsProvider, &DeviceSettingsController::terminalFontSize, [this](double size) {
    fontSize_ = size;
    applyLook();
  });
  follow(this, terminalJumpProvider, [this](const std::optional<TerminalJump>& jump) {
    // After the frame: the palette sets the jump and then shows the session.
    if (jump) QTimer::singleShot(0, this, [this] { consumeJump(); });
  });
  applyLook();

  // Without this attribute Qt delivers no touch events to the view, and the filter below would see
  // no pinch.
  view_->setAttribute(Qt::WA_AcceptTouchEvents);
  view_->installEventFilter(this);
  // Looked up at each use instead of being stored. A pane without a provider scope gets null, and
  // the pinch's size change then reports false.
  const auto device = [this]() -> DeviceSettingsController* {
    const ProviderScope* scope = ProviderScope::nearest(this);
    return scope && scope->container() ? scope->container()->read(deviceSettingsProvider).get() : nullptr;
  };
  pinch_ = std::make_unique<TerminalPinchZoom>(TerminalPinchZoom::Actions{
      [this] { return fontSize_; },
      [device](double size) -> QCoro::Task<bool> {
        // The captured lookup is used only before the co_await. Once suspended, the coroutine
        // needs nothing from the lambda that started it.
        DeviceSettingsController* settings = device();
        if (!settings) co_return false;
        QCoro::Task<bool> setting = settings->setFontSize(size);
        co_return co_await std::move(setting);
      },
      {},
      [this] { indicator_->hold(); },
      [this] { indicator_->hideLater(); },
  });
}

// Defined here because the header only forward-declares the types its unique_ptr members must
// delete.
TerminalPane::~TerminalPane() = default;

bool TerminalPane::eventFilter(QObject* watched, QEvent* event) {
  if (watched != view_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
      // Watched only: the terminal still gets the touches (scrolling, selecting).
      auto* touch = static_cast<QTouchEvent*>(event);
      const bool screen = touch->device() && touch->device()->type() == QInputDevice::DeviceType::TouchScreen;
      for (const QEventPoint& point : touch->points()) {
        // A cancel ends every point it lists, whatever state the point reports. A point that
        // merely rests while another finger moves goes through pointerMove with its current
        // position.
        if (event->type() == QEvent::TouchCancel || point.state() == QEventPoint::Released) {
          pinch_->pointerUp(point.id());
        } else if (point.state() == QEventPoint::Pressed) {
          pinch_->pointerDown(point.id(), point.position(), screen);
        } else {
          pinch_->pointerMove(point.id(), point.position());
        }
      }
      break;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void TerminalPane::applyLook() {
  // A palette chosen for the session wins over the one in the settings.
  const std::optional<QString> sessionPalette = session_->terminalPaletteId();
  const VoTerminalPalette& palette = resolveTerminalPalette(
      sessionPalette ? sessionPalette : std::optional<QString>(settingsPaletteId_), Vo::of(this).colors);
  view_->setLook(TerminalLook(palette.theme, fontFamily_, fontSize_));
  QPalette colors = this->palette();
  colors.setColor(QPalette::Window, palette.theme.background);
  setPalette(colors);
  // A child widget doesn't paint its Window colour by default, so setting the palette alone would
  // not show.
  setAutoFillBackground(true);
}

void TerminalPane::applyLink(bool animate) {
  const LinkState state = session_->state();
  // Input is accepted in the connected state only, which is stricter than the dimming on the next
  // line.
  controller_->setReadOnly(state != LinkState::connected);
  view_->setDimmed(linkIsDown(state), animate ? Vo::of(this).motion.duration(kDimMs) : 0);
  // The overlay covers the whole pane, so outside connecting and reconnecting it lets the mouse
  // through, its children included; otherwise the terminal below could not be clicked or selected.
  if (overlay_)
    overlay_->setAttribute(Qt::WA_TransparentForMouseEvents,
                           !(state == LinkState::connecting || state == LinkState::reconnecting));
  view_->update();
}

// The pane becomes the overlay's parent and so its owner; a replaced overlay is deleted once
// control is back in the event loop.
void TerminalPane::setOverlay(QWidget* overlay) {
  if (overlay_ == overlay) return;
  if (overlay_) overlay_->deleteLater();
  overlay_ = overlay;
  if (overlay_) {
    overlay_->setParent(this);
    // Setting a parent hides a widget, so it has to be shown again. The indicator is raised last
    // to stay above the overlay.
    overlay_->show();
    overlay_->raise();
    indicator_->raise();
    // Gives the new overlay the mouse setting for the present link state, which would otherwise
    // wait for the next change.
    applyLink(false);
  }
  layoutChildren();
}

void TerminalPane::setAutofocus(bool autofocus) {
  autofocus_ = autofocus;
  // A hidden pane only remembers the wish; showEvent gives the view the focus later.
  if (autofocus_ && isVisible()) view_->setFocus(Qt::OtherFocusReason);
}

void TerminalPane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutChildren();
}

void TerminalPane::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (autofocus_) view_->setFocus(Qt::OtherFocusReason);
  // Takes a jump still pending when the pane shows. If the queued call has already taken it, this
  // finds none.
  consumeJump();
}

void TerminalPane::layoutChildren() {
  view_->setGeometry(rect());
  if (overlay_) overlay_->setGeometry(rect());
  indicator_->adjustSize();
  // Places the indicator in the top right corner: in a pane 800 wide, an indicator 64 wide starts
  // at x = 728.
  indicator_->move(width() - indicator_->width() - kIndicatorInset, kIndicatorInset);
}

void TerminalPane::consumeJump() {
  const ProviderScope* scope = ProviderScope::nearest(this);
  if (!scope || !scope->container()) return;
  const std::shared_ptr<TerminalJumpNotifier> jumps = scope->container()->read(terminalJumpProvider);
  const std::optional<TerminalJump> jump = jumps->value();
  // A jump for another session is left in place for that session's pane.
  if (!jump || jump->sessionId != session_->id()) return;
  // Cleared before use so that it is taken once, even when its line has left the scrollback and
  // the controller refuses it. The local copy stays valid.
  jumps->clear();
  controller_->jump(jump->line, jump->startColumn, jump->endColumn);
}

void TerminalPane::runMenuChoice(MenuChoice choice, const std::optional<TerminalSelection>& noted) {
  switch (choice) {
    case MenuChoice::copy:
      // The noted selection is copied even if new output has dropped the highlight while the menu
      // was open. Its text is read now, not when the menu opened.
      controller_->copy(noted);
      break;
    case MenuChoice::paste:
      // If the link fell while the menu was open, the controller is read-only by now and ignores
      // the paste.
      controller_->pasteClipboard();
      break;
    case MenuChoice::selectAll:
      controller_->selectAll();
      break;
  }
}

QCoro::Task<void> TerminalPane::openMenu(QPoint globalPos) {
  // Taken before the first suspension, as the pane may be destroyed while the menu is open.
  const LifetimeGuard guard = life_.guard();
  // What the user sees now: the selection on absolute lines, and whether the link is up.
  const std::optional<TerminalSelection> noted = controller_->selection();
  const bool connected = session_->state() == LinkState::connected;
  const AppLocalizations& l10n = AppLocalizations::inEffect(this);
  VoMenuEntries<MenuChoice> items;
  items.push_back(VoMenuItem<MenuChoice>{MenuChoice::copy, l10n.text(session_texts::copy), VoGlyph::copy, std::nullopt,
                                         false, std::nullopt, shortcutHint(this, QLatin1Char('C'))});
  if (connected) {
    items.push_back(VoMenuItem<MenuChoice>{MenuChoice::paste, l10n.text(session_texts::paste), VoGlyph::paste,
                                           std::nullopt, false, std::nullopt, shortcutHint(this, QLatin1Char('V'))});
  }
  items.push_back(VoMenuItem<MenuChoice>{MenuChoice::selectAll, l10n.text(session_texts::selectAll), VoIcon(),
                                         std::nullopt, false, std::nullopt, std::nullopt});
  QCoro::Task<std::optional<MenuChoice>> choosing = showVoMenu(this, std::move(items), globalPos);
  const std::optional<MenuChoice> choice = co_await std::move(choosing);
  // The guard must be asked before any member is touched. An empty choice means that the menu
  // closed without one.
  if (guard.gone() || !choice) co_return;
  runMenuChoice(*choice, noted);
}

}  // namespace quorindal
