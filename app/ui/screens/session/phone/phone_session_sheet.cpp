/*
 * Builds the bottom sheet of session actions and runs the one the user picks. A set of facts about
 * the session is gathered once at opening and turned into an ordered list of rows; the sheet shows
 * one widget per row and hands back the index of the tapped one. That index is looked up in the
 * list made at opening, so order and length must not depend on anything but those facts. The
 * action runs only after the sheet has returned its result and the context is known to be still
 * there.
 */
#include "ui/screens/session/phone/phone_session_sheet.h"

#include "l10n/localization_scope.h"
#include "ssh/links/session_linker.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/links/link_sheet.h"
#include "ui/screens/links/links_icons.h"
#include "ui/screens/session/key_bar/key_bar_customize_sheet.h"
#include "ui/screens/session/key_bar/key_bar_texts.h"
#include "ui/screens/session/path_menu.h"
#include "ui/screens/session/phone/phone_icons.h"
#include "ui/screens/session/phone/phone_texts.h"
#include "ui/screens/session/rename_session_dialog.h"
#include "ui/screens/session/session_context_menu.h"
#include "ui/screens/session/session_texts.h"
#include "ui/screens/session/terminal/terminal_upload.h"
#include "ui/shell/session_actions.h"
#include "ui/shell/shell_icons.h"
#include "ui/shell/shell_texts.h"
#include "ui/shell/view_actions.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_sheet.h"

#include <QPoint>
#include <QVBoxLayout>

#include <memory>

namespace quorindal {

namespace {

// Only the mode row's icon depends on `mode`: like its label, it stands for the mode a tap leads
// to, so composition mode gives the keyboard icon.
VoIcon iconOf(PhoneSheetAction action, TerminalInputMode mode) {
  using A = PhoneSheetAction;
  switch (action) {
    case A::rename:
      return shellIcon(ShellIcon::pencil);
    case A::newSession:
      return shellIcon(ShellIcon::plusBox);
    case A::reconnect:
      return phoneIcon(PhoneIcon::refresh);
    case A::switchMode:
      return phoneIcon(mode == TerminalInputMode::composition ? PhoneIcon::keyboard : PhoneIcon::shortLines);
    case A::largerText:
      return phoneIcon(PhoneIcon::textIncrease);
    case A::smallerText:
      return phoneIcon(PhoneIcon::textDecrease);
    case A::defaultSize:
      return phoneIcon(PhoneIcon::formatSize);
    case A::customizeKeyBar:
      return phoneIcon(PhoneIcon::keyboardAlt);
    case A::connectVia:
      return shellIcon(ShellIcon::route);
    case A::sendFile:
      return phoneIcon(PhoneIcon::uploadFile);
    case A::files:
      return phoneIcon(PhoneIcon::folder);
    case A::link:
      return links_icons::addLink();
    case A::close:
      return VoGlyph::close;
    case A::terminate:
      return phoneIcon(PhoneIcon::stopCircle);
  }
  // Reached only with a value outside the enumerators. The switch has no default, which lets a
  // compiler warn when a new action has no icon.
  return {};
}

// Asks before ending the session. The session is taken by value so that the coroutine keeps it
// alive while the question is open.
QCoro::Task<void> terminate(QWidget* context, std::shared_ptr<TerminalSession> session) {
  const LifetimeGuard guard = viewGuard(context);
  QCoro::Task<bool> asking = confirmVo(
      context,
      {wordsOf(shell_texts::cancel), wordsOf(shell_texts::terminate), wordsOf(shell_texts::terminateSessionTitle),
       [devices = session->alsoOpenOn()](const AppLocalizations& t) { return terminateSessionQuestion(t, devices); }});
  const bool confirmed = co_await std::move(asking);
  // A confirmation is dropped too when the view went away while the question was open.
  if (guard.gone() || !confirmed) co_return;
  QCoro::Task<void> ending = session->terminate();
  co_await std::move(ending);
}

}  // namespace

// The facts alone decide which rows appear and in what order; the language changes only the
// labels. With every fact false there are 10 rows, and with all of them true 14. The sheet relies
// on this when it relabels its rows by position.
QList<PhoneSheetRowSpec> phoneSheetRows(const AppLocalizations& l10n, const PhoneSheetFacts& facts) {
  using A = PhoneSheetAction;
  const bool composition = facts.mode == TerminalInputMode::composition;
  QList<PhoneSheetRowSpec> rows;
  const auto add = [&](A action, const Text& label, bool danger = false) {
    rows.append({action, l10n.text(label), iconOf(action, facts.mode), danger});
  };
  add(A::rename, session_texts::renameSession);
  if (facts.hasHost) add(A::newSession, session_texts::newSessionOnHost);
  add(A::reconnect, phone_texts::reconnectNow);
  // The mode row names the mode a tap switches to.
  add(A::switchMode, composition ? key_bar_texts::directMode : key_bar_texts::compositionMode);
  add(A::largerText, phone_texts::largerText);
  add(A::smallerText, phone_texts::smallerText);
  add(A::defaultSize, phone_texts::defaultSize);
  add(A::customizeKeyBar, key_bar_texts::customize);
  if (facts.severalPaths) add(A::connectVia, phone_texts::connectVia);
  add(A::sendFile, phone_texts::sendFile);
  add(A::files, phone_texts::files);
  if (facts.canLink) add(A::link, phone_texts::link);
  // Exactly one row has the danger tone: close for a session that is not persistent, terminate for
  // one that is.
  add(A::close, phone_texts::close, !facts.persistent);
  if (facts.persistent) add(A::terminate, shell_texts::terminateSessionTitle, true);
  return rows;
}

// --- PhoneSheetRow

PhoneSheetRow::PhoneSheetRow(PhoneSheetRowSpec spec, QWidget* parent) : VoInteractive(parent), spec_(std::move(spec)) {
  // The name ends in the enumerator's number, for example phone-sheet-0 for rename and
  // phone-sheet-12 for close, so reordering the enum renames the rows.
  setObjectName(QStringLiteral("phone-sheet-%1").arg(int(spec_.action)));
  setSemanticLabel(spec_.label);
  setFixedHeight(52);
  setShowFocusRing(false);
}

// Changes the wording only; action, icon and tone stay. The label is painted by hand rather than
// held by a child widget, hence the explicit repaint.
void PhoneSheetRow::setLabel(const QString& label) {
  spec_.label = label;
  setSemanticLabel(label);
  update();
}

QSize PhoneSheetRow::sizeHint() const { return {320, 52}; }

void PhoneSheetRow::paintContent(QPainter& painter, const VoInteractionState& state) {
  const Vo vo = this->vo();
  if (state.pressed) painter.fillRect(rect(), vo.colors.pressed());
  const QColor tone = spec_.danger ? vo.colors.danger : vo.colors.inkMuted;
  // In a row 52 high the icon's top is (52 - 20) / 2 = 16. The label starts at 48 and its width of
  // `width() - 64` leaves 16 pixels free on the right: in a row 360 wide it runs from 48 to 344.
  spec_.icon.paint(painter, QRectF(16, (height() - 20) / 2.0, 20, 20), tone);
  const VoTextStyle style = vo.type.ui(vo.type.sizeBase(), spec_.danger ? vo.colors.danger : vo.colors.ink);
  voDrawLine(painter, QRectF(48, 0, width() - 64, height()), spec_.label, style);
}

// --- showPhoneSessionSheet

QCoro::Task<void> showPhoneSessionSheet(QWidget* context, std::shared_ptr<TerminalSession> session,
                                        TerminalInputMode mode, std::function<void(TerminalInputMode)> setMode) {
  if (!context || !session) co_return;
  const LifetimeGuard guard = viewGuard(context);
  // Collected before the first wait, while the context is certainly alive; rename, new session and
  // files use it after the sheet has closed.
  const SessionActionContext actions = sessionActionContext(context);
  // A snapshot for the whole life of the sheet: a session that disconnects meanwhile keeps its
  // link row. The linker is looked up only when the session is connected, and one path alone
  // offers nothing to switch to.
  const PhoneSheetFacts facts{.hasHost = session->hostId().has_value(),
                              .persistent = session->isPersistent(),
                              .severalPaths = session->paths().size() >= 2,
                              .canLink = session->link().state == LinkState::connected &&
                                         ProviderScope::of(context).read(sessionLinkerProvider) != nullptr,
                              .mode = mode};
  const QList<PhoneSheetRowSpec> rows = phoneSheetRows(AppLocalizations::inEffect(context), facts);
  // Where the chosen row was, for a menu that opens from it once the sheet is gone.
  const auto tappedAt = std::make_shared<QPoint>();
  // The result is the index of the tapped row, or empty when the sheet is dismissed. The point is
  // shared because the row's callback writes it and this coroutine reads it later.
  QCoro::Task<std::optional<int>> choosing = showVoSheet<int>(
      context,
      [session, rows, facts, tappedAt](VoModalRoute& route) {
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("phone-session-sheet"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 8);
        column->setSpacing(0);
        VoModalRoute* shown = &route;
        column->addWidget(new VoSheetHeader(session->title(), session->endpoint(), [shown] { shown->dismiss(); }));
        QList<PhoneSheetRow*> views;
        for (qsizetype i = 0; i < rows.size(); ++i) {
          auto* row = new PhoneSheetRow(rows[i]);
          views.append(row);
          // The position has to be stored before `pop`, while the row is still laid out on the
          // screen. It is the top of the row at x 16, the left edge of the icon.
          row->setOnTap([shown, i, row, tappedAt] {
            *tappedAt = row->mapToGlobal(QPoint(16, 0));
            shown->pop(int(i));
          });
          column->addWidget(row);
        }
        // The same rows in another language: the facts they were chosen by are those of the opening.
        followLanguage(content, [views, facts](const AppLocalizations& t) {
          // Equal facts give the same actions in the same order, so the spec at `i` belongs to the
          // view at `i` and an index popped after a language change still names the right row.
          const QList<PhoneSheetRowSpec> specs = phoneSheetRows(t, facts);
          for (qsizetype i = 0; i < views.size() && i < specs.size(); ++i) views[i]->setLabel(specs[i].label);
        });
        return content;
      },
      VoSheetOptions{VoSheetSide::bottom});
  const std::optional<int> chosen = co_await std::move(choosing);
  // The guard comes first because the context is used again below. A dismissed sheet ends here,
  // and the range check protects the lookup in `rows`.
  if (guard.gone() || !chosen || *chosen < 0 || *chosen >= rows.size()) co_return;
  // Stays null when the provider is unavailable; the three text size actions then do nothing and
  // the other actions still run.
  std::shared_ptr<DeviceSettingsController> device;
  try {
    device = ProviderScope::of(context).read(deviceSettingsProvider);
  } catch (const ProviderUnavailable&) {
    // Outside an engine: nothing to change.
  }
  using A = PhoneSheetAction;
  // Steps that return a task are awaited to their end, so this coroutine and the session pointer
  // it holds live as long as the step does.
  switch (rows[*chosen].action) {
    case A::rename: {
      QCoro::Task<bool> renaming = showRenameSessionDialog(context, session, actions.vault);
      co_await std::move(renaming);
      break;
    }
    case A::newSession:
      // The host is read again instead of trusting the fact from the opening, since an empty
      // optional must not be dereferenced.
      if (session->hostId()) focusOrOpenHostSession(actions, *session->hostId(), true);
      break;
    case A::reconnect:
      session->reconnectNow();
      break;
    case A::switchMode:
      // An empty `std::function` would throw when called. The new mode is the opposite of the one
      // at opening, which is the mode the row's label named.
      if (setMode) {
        setMode(mode == TerminalInputMode::composition ? TerminalInputMode::direct : TerminalInputMode::composition);
      }
      break;
    case A::largerText:
      if (device) device->zoomIn();
      break;
    case A::smallerText:
      if (device) device->zoomOut();
      break;
    case A::defaultSize:
      if (device) device->resetFontSize();
      break;
    case A::customizeKeyBar:
      showKeyBarCustomizeSheet(context);
      break;
    case A::connectVia: {
      QCoro::Task<void> switching = chooseSessionPath(context, session, *tappedAt);
      co_await std::move(switching);
      break;
    }
    case A::sendFile: {
      QCoro::Task<void> sending = importFileToTerminal(context, session);
      co_await std::move(sending);
      break;
    }
    case A::files:
      if (actions.nav) actions.nav->setSftp(true);
      break;
    case A::link: {
      QCoro::Task<std::optional<SessionLink>> linking = showLinkSheet(context, session);
      co_await std::move(linking);
      break;
    }
    // Closing asks nothing here, unlike terminating, which goes through a confirmation.
    case A::close: {
      QCoro::Task<void> closing = session->close();
      co_await std::move(closing);
      break;
    }
    case A::terminate: {
      QCoro::Task<void> ending = terminate(context, session);
      co_await std::move(ending);
      break;
    }
  }
}

}  // namespace quorindal
