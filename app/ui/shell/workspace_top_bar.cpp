/*
 * Draws the workspace's top bar and the phone's row of tabs, both driven by the navigation state.
 * A tap on a tab only writes that state; the change comes back through follow() and refresh()
 * marks the tab, so taps and other navigation take one path. The top bar gets its title in the
 * same way and keeps the last target, to word the title anew when the language changes. PhoneNav
 * also shows the active session's link state as a line in the sessions tab.
 */
#include "ui/shell/workspace_top_bar.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/shell/notification_bell.h"
#include "ui/shell/palette_controller.h"
#include "ui/shell/shell_icons.h"
#include "ui/shell/shell_metrics.h"
#include "ui/shell/shell_navigation.h"
#include "ui/shell/shell_texts.h"
#include "ui/shell/workspace_screens.h"
#include "ui/widgets/signal_line.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_text.h"

#include <QHBoxLayout>
#include <QPainter>

namespace quorindal {

using namespace shell;

// --- WorkspaceTopBar

WorkspaceTopBar::WorkspaceTopBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("workspace-top-bar"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  row_ = new QHBoxLayout(this);
  // The bottom pixel is kept free for the line that paintEvent() draws there.
  row_->setContentsMargins(kTopBarLeft, 0, kTopBarRight, 1);
  row_->setSpacing(0);
  title_ = new VoText(QString(), [](const Vo& vo) { return vo.type.bodyStrong(); });
  title_->setObjectName(QStringLiteral("top-bar-title"));
  title_->setFixedWidth(kTopBarTitleWidth);
  field_ = new CommandField(true);
  field_->setMaximumWidth(kCommandFieldMaxWidth);
  spacer_ = new QWidget;
  spacer_->setFixedWidth(kTopBarSpacer);
  bell_ = new NotificationBell;
  row_->addWidget(title_);
  row_->addStretch(1);
  // With a stretch of 100 against 1 on either side, the field takes nearly all the free width
  // until it reaches its maximum; what is left is then shared evenly by the two stretches.
  row_->addWidget(field_, 100);
  row_->addStretch(1);
  row_->addWidget(spacer_);
  row_->addWidget(bell_);
  // The height in sizeHint() comes from Vo, so the layout has to be told to ask for it again.
  voWatch(this, [this] { updateGeometry(); });
  follow(this, navProvider, &NavController::state, [this](const NavState& state) {
    target_ = state.target;
    title_->setText(workspaceTitle(AppLocalizations::inEffect(this), target_));
  });
  followLanguage(this, [this](const AppLocalizations& l10n) { title_->setText(workspaceTitle(l10n, target_)); });
  arrange();
}

QString WorkspaceTopBar::title() const { return title_->text(); }
// isHidden() tells the title's own flag, so the answer also holds while the window itself is not
// shown yet; isVisible() would be false then.
bool WorkspaceTopBar::titleShown() const { return !title_->isHidden(); }

QSize WorkspaceTopBar::sizeHint() const { return {0, Vo::of(this).space.topBar()}; }

void WorkspaceTopBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
}

// The bar's own width decides, not the window's.
void WorkspaceTopBar::arrange() {
  // The title and the spacer come and go together, at exactly kTopBarFullFrom already shown. The
  // constructor calls this too, so the first layout does not depend on a resize.
  const bool full = width() >= kTopBarFullFrom;
  title_->setVisible(full);
  spacer_->setVisible(full);
}

void WorkspaceTopBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const VoColors colors = Vo::of(this).colors;
  painter.fillRect(rect(), colors.background);
  painter.fillRect(QRect(0, height() - 1, width(), 1), colors.line);
}

// --- PhoneNav

namespace {

// `label` is a reference: copies of a look, such as the one in each button, share the same Text,
// which must outlive them.
struct TabLook {
  PhoneTab tab;
  ShellIcon icon;
  const Text& label;
};

// The order on screen from left to right. The sessions tab must stay first: PhoneNav hangs the
// signal line on the first button.
const TabLook kTabs[] = {
    {PhoneTab::sessions, ShellIcon::terminal, shell_texts::sessions},
    {PhoneTab::parc, ShellIcon::grid, shell_texts::library},
    {PhoneTab::vault, ShellIcon::lockClosed, shell_texts::vault},
    {PhoneTab::settings, ShellIcon::sliders, shell_texts::settings},
};

// The key is the button's object name and also how tab() and refresh() find a button again, so
// each tab needs its own.
QString tabKey(PhoneTab tab) {
  switch (tab) {
    case PhoneTab::sessions:
      return QStringLiteral("phone-tab-sessions");
    case PhoneTab::parc:
      return QStringLiteral("phone-tab-parc");
    case PhoneTab::vault:
      return QStringLiteral("phone-tab-vault");
    case PhoneTab::settings:
      return QStringLiteral("phone-tab-settings");
  }
  return {};
}

class PhoneTabButton : public VoInteractive {
 public:
  PhoneTabButton(const TabLook& look, QWidget* parent) : VoInteractive(parent), look_(look) {
    setObjectName(tabKey(look.tab));
    setShowFocusRing(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kPhoneTabHeight);
    followLanguage(this, [this](const AppLocalizations&) {
      setSemanticLabel(label());
      update();
    });
  }
  QString label() const { return AppLocalizations::inEffect(this).text(look_.label); }

 protected:
  void paintContent(QPainter& painter, const VoInteractionState&) override {
    const Vo vo = Vo::of(this);
    const bool selected = isSelected();
    const VoTextStyle text =
        vo.type.ui(vo.type.caption().size, selected ? vo.colors.ink : vo.colors.inkMuted, selected ? 600 : 500, 1.1);
    const qreal textHeight = voLineHeight(text);
    // The height of icon, label and signal slot with their gaps. The slot is counted for each tab,
    // though only the sessions tab shows a line, so the icons and labels of all tabs stand at the
    // same height.
    const qreal block = kPhoneTabIcon + kPhoneTabGap + textHeight + kPhoneTabGap + kSmallGap;
    const qreal top = (height() - block) / 2;
    const VoIcon icon = shellIcon(look_.icon);
    icon.paint(painter, QRectF(width() / 2.0 - kPhoneTabIcon / 2.0, top, kPhoneTabIcon, kPhoneTabIcon),
               selected ? vo.colors.ink : vo.colors.inkMuted);
    voDrawLine(painter, QRectF(0, top + kPhoneTabIcon + kPhoneTabGap, width(), textHeight), label(), text,
               Qt::AlignHCenter);
  }

 private:
  TabLook look_;
};

}  // namespace

QList<PhoneTab> phoneTabs() {
  QList<PhoneTab> tabs;
  for (const TabLook& look : kTabs) tabs << look.tab;
  return tabs;
}

PhoneNav::PhoneNav(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("phone-nav"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 1, 0, 0);
  row->setSpacing(0);
  for (const TabLook& look : kTabs) {
    auto* button = new PhoneTabButton(look, this);
    const PhoneTab tab = look.tab;
    button->setOnTap([this, tab] { ProviderScope::of(this).read(navProvider)->setPhoneTab(tab); });
    row->addWidget(button, 1);
    tabs_ << button;
  }
  // A child of the first tab, so its geometry is in that button's coordinates. The initial state
  // is never seen: the line stays hidden until refresh() finds an active session and gives it that
  // one's state.
  signal_ = new SignalLine(LinkState::connecting, 2, tabs_.first());
  signal_->hide();
  voWatch(this);
  // The active session depends on the navigation state and on the list of sessions, so a change of
  // either runs refresh().
  follow(this, navProvider, &NavController::state, [this](const NavState& state) { refresh(state); });
  follow(this, sessionsProvider,
         [this](const TerminalSessions&) { refresh(ProviderScope::of(this).read(navProvider)->current()); });
}

QWidget* PhoneNav::tab(PhoneTab tab) const {
  for (QWidget* button : tabs_) {
    if (button->objectName() == tabKey(tab)) return button;
  }
  return nullptr;
}

void PhoneNav::refresh(const NavState& state) {
  for (QWidget* button : tabs_) {
    // The cast holds because the constructor puts nothing but PhoneTabButton objects, which are
    // VoInteractive, into `tabs_`.
    static_cast<VoInteractive*>(button)->setSelected(button->objectName() == tabKey(state.phoneTab));
  }
  const TerminalSessionPtr current = activeSession(state, ProviderScope::of(this).read(sessionsProvider)->value());
  // Must come before the early return and the new connection: otherwise the previous session would
  // go on driving the line, and each refresh would add one more connection.
  QObject::disconnect(followed_);
  signal_->setVisible(current != nullptr);
  if (!current) return;
  signal_->rebind(current->state());
  // `signal_` is the context object, so Qt drops the connection when either the session or the
  // line is destroyed, and the raw pointers in the lambda are not used after that.
  followed_ = connect(current.get(), &TerminalSession::linkChanged, signal_,
                      [signal = signal_, session = current.get()] { signal->setState(session->state()); });
  placeSignal();
}

// The slot under the sessions tab's label, centred in the tab.
void PhoneNav::placeSignal() {
  QWidget* sessions = tabs_.first();
  const int bottom =
      (kPhoneTabHeight + kPhoneTabIcon + 2 * kPhoneTabGap + voLineHeight(Vo::of(this).type.caption())) / 2;
  signal_->setGeometry((sessions->width() - kPhoneTabSlotWidth) / 2, int(bottom), kPhoneTabSlotWidth, kSmallGap);
}

void PhoneNav::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The tabs share the bar's width equally, so the centre of the sessions tab moves when the bar
  // is resized.
  placeSignal();
}

void PhoneNav::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const VoColors colors = Vo::of(this).colors;
  painter.fillRect(rect(), colors.surface);
  // Falls on the top pixel that the row's margin keeps free of buttons.
  painter.fillRect(QRect(0, 0, width(), 1), colors.line);
}

}  // namespace quorindal
