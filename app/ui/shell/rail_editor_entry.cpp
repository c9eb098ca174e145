/*
 * Shows one open editor session in the rail, either as a two-row entry or as a collapsed tile, a
 * form fixed at construction. The signal line and the close button are child widgets positioned by
 * place(); the icon and the texts are painted straight from the session. Link changes go to the
 * signal line, and changes of the folder go through refresh(), which renews the spoken label and
 * the tooltip. Painting reads the children's geometry and visibility, so place() has to have run
 * for the current size and hover state.
 */
#include "ui/shell/rail_editor_entry.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ssh/session/terminal_session.h"
#include "ui/screens/editor/editor_texts.h"
#include "ui/shell/rail_entry_style.h"
#include "ui/shell/shell_icons.h"
#include "ui/shell/shell_metrics.h"
#include "ui/widgets/signal_line.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/widget_texts.h"

namespace quorindal {

using namespace shell;
using namespace rail_style;

RailEditorEntry::RailEditorEntry(EditorSessionPtr session, bool collapsed, QWidget* parent)
    : VoInteractive(parent), session_(std::move(session)), collapsed_(collapsed) {
  setObjectName(QStringLiteral("rail-editor-") + session_->id());
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusRingRadius(VoRadius::control);
  // Created first because place() and paintContent() use it in both forms without a null check.
  // The close button exists only in the expanded form.
  signal_ = new SignalLine(session_->link().state, 2, this);
  if (!collapsed_) {
    close_ = smallRailButton(this, VoGlyph::close, kCloseButton, kSessionSmallIcon);
    close_->setObjectName(QStringLiteral("rail-editor-close-") + session_->id());
    // The handler is looked up at the press, so setOnClose() may be called after construction or
    // not at all.
    close_->setOnPressed([this] {
      if (onClose_) onClose_();
    });
  }
  // A session may have no terminal. The signal line then keeps the state it was given at
  // construction.
  if (const std::shared_ptr<TerminalSession>& terminal = session_->terminal()) {
    connect(terminal.get(), &TerminalSession::linkChanged, this, [this] {
      signal_->setState(session_->link().state);
      update();
    });
  }
  connect(&session_->root(), &NotifierSignals::changed, this, &RailEditorEntry::refresh);
  // Hovering shows or hides the close button, so a change of interaction state needs a new
  // placement as well as a repaint.
  connect(this, &VoInteractive::interactionStateChanged, this, &RailEditorEntry::place);
  voWatch(this, [this] {
    updateGeometry();
    place();
  });
  followLanguage(this, [this](const AppLocalizations& l10n) {
    if (close_) close_->setTip(l10n.text(widget_texts::close));
    refresh();
  });
}

QString RailEditorEntry::label() const {
  return l10nOf(this).text(editor_texts::railEntryLabel, {{"title", session_->title()}});
}

void RailEditorEntry::refresh() {
  setSemanticLabel(label());
  // Only the tile needs a tooltip, as it paints neither label nor endpoint. The line break
  // survives because plainTooltip() keeps white space.
  setTooltip(collapsed_ ? plainTooltip(label() + u'\n' + session_->endpoint()) : QString());
  update();
}

QSize RailEditorEntry::sizeHint() const {
  const Vo v = vo();
  // The width of 0 leaves the width to the Expanding policy; only the height is asked for.
  return {0, collapsed_ ? kTileHeight : touchOr(v, kSessionEntryHeight, kSessionEntryHeightTouch)};
}

void RailEditorEntry::resizeEvent(QResizeEvent* event) {
  VoInteractive::resizeEvent(event);
  place();
}

// The signal line and the close button are children; everything else is painted.
void RailEditorEntry::place() {
  const int lineHeight = signal_->sizeHint().height();
  if (collapsed_) {
    // Icon, gap and signal line are centred as one block, and paintContent() works out the same
    // block for the icon, so both sums must change together. With a height of 60, an icon of 20, a
    // gap of 4 and a line of 2, the block is 26 and the line lands at 17 + 24 = 41.
    const int top = int((height() - (kTileIcon + kTileGap + lineHeight)) / 2 + kTileIcon + kTileGap);
    signal_->setGeometry(kTileSignalInset, top, width() - 2 * kTileSignalInset, lineHeight);
    return;
  }
  signal_->setGeometry(kSessionInsetLeft, height() - kSessionInsetBottom - lineHeight,
                       width() - kSessionInsetLeft - kSessionInsetRight, lineHeight);
  // The collapsed form has returned above, so the button exists. On touch it stays visible, since
  // there is no hover to reveal it.
  close_->setVisible(vo().touch() || interactionState().hovered);
  close_->setGeometry(width() - kSessionInsetRight - kCloseButton, kSessionInsetTop, kCloseButton, kCloseButton);
}

void RailEditorEntry::paintContent(QPainter& painter, const VoInteractionState& state) {
  const Vo v = vo();
  const QRectF box(rect());
  QColor ground;
  if (isSelected()) {
    ground = v.colors.selection();
  } else if (state.hovered) {
    ground = v.colors.hover();
  }
  if (ground.isValid()) voDrawBox(painter, box.adjusted(0.5, 0.5, -0.5, -0.5), VoRadius::control, ground, QColor());
  const QColor strong = isSelected() ? v.colors.ink : v.colors.inkMuted;
  if (collapsed_) {
    const qreal top = (box.height() - (kTileIcon + kTileGap + signal_->sizeHint().height())) / 2;
    shellIcon(ShellIcon::code)
        .paint(painter, QRectF(box.center().x() - kTileIcon / 2.0, top, kTileIcon, kTileIcon), strong);
    return;
  }
  // Row 1: the code icon and the label (the close button is a child at the end).
  qreal left = kSessionInsetLeft;
  qreal right = width() - kSessionInsetRight;
  const QRectF row1(left, kSessionInsetTop, right - left, kSessionTitleRow);
  shellIcon(ShellIcon::code)
      .paint(painter, QRectF(left, row1.center().y() - kSessionIcon / 2.0, kSessionIcon, kSessionIcon), strong);
  left += kSessionIcon + kGap;
  // The label gives up room only while the button shows, so it is longer when the entry is not
  // hovered.
  if (close_->isVisible()) right -= kCloseButton;
  voDrawLine(painter, QRectF(left, row1.top(), right - left, row1.height()), label(), entryTitleStyle(v, isSelected()));

  // Row 2: the host (2/5), then the folder's full path (3/5).
  const qreal lineTop = signal_->geometry().top();
  // Centres the row in the space between the first row and the signal line: from 30 to 54 with a
  // row of 16, it starts at 30 + (24 - 16) / 2 = 34.
  const qreal row2Top = row1.bottom() + (lineTop - row1.bottom() - kSessionDetailRow) / 2;
  // The padding taken off here is the gap between the two texts. An inner width of 208 with a
  // padding of 8 leaves 200, split into 80 for the host and 120 for the path.
  const qreal width2 = width() - kSessionInsetLeft - kSessionInsetRight - kRailEntryPadding;
  const QRectF hostRect(kSessionInsetLeft, row2Top, width2 * 2 / 5, kSessionDetailRow);
  const QRectF pathRect(hostRect.right() + kRailEntryPadding, row2Top, width2 * 3 / 5, kSessionDetailRow);
  VoTextStyle mono = v.type.mono(11, v.colors.inkMuted);
  mono.lineHeight = 1.2;
  voDrawLine(painter, hostRect, session_->hostTitle(), mono);
  voDrawLine(painter, pathRect, session_->root().value(), mutedSmall(v), Qt::AlignRight);
}

}  // namespace quorindal
