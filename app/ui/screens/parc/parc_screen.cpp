#include "ui/screens/parc/parc_screen.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/parc/parc_sections.h"
#include "ui/screens/vault/unlock_view.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/util/enum_labels.h"
#include "ui/widgets/vo_surface.h"
#include "ui/widgets/vo_tabs.h"
#include "ui/widgets/vo_view_switcher.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quorindal {

namespace {

constexpr ParcSection kSections[] = {ParcSection::hosts,    ParcSection::keychain,   ParcSection::forwards,
                                     ParcSection::snippets, ParcSection::knownHosts, ParcSection::logs};

// The tab bar's strip: the background colour with a line under it.
class TabBand : public QWidget {
 public:
  TabBand() { voWatch(this); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const Vo vo = Vo::of(this);
    painter.fillRect(rect(), vo.colors.background);
    painter.fillRect(QRect(0, height() - 1, width(), 1), vo.colors.line);
  }
};

}  // namespace

ParcScreen::ParcScreen(WidthClass widthClass, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("parc-screen"));
  host_ = InspectorHost(widthClass, {});
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget;
  outer->addWidget(stack_);

  content_ = new QWidget;
  content_->setObjectName(QStringLiteral("parc-content"));
  auto* row = new QHBoxLayout(content_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The desktop has no system inset above the tab bar.
  bar_ = new TabBand;
  bar_->setObjectName(QStringLiteral("parc-tab-bar"));
  auto* barLayout = new QVBoxLayout(bar_);
  barLayout->setContentsMargins(8, 0, 0, 1);
  tabScroll_ = new QScrollArea;
  tabScroll_->setFrameShape(QFrame::NoFrame);
  tabScroll_->setFocusPolicy(Qt::NoFocus);  // the tabs inside take the focus, not their frame
  tabScroll_->setWidgetResizable(true);
  tabScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tabScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // scrolled by wheel and keys
  tabScroll_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  tabScroll_->viewport()->setAutoFillBackground(false);
  tabScroll_->setAutoFillBackground(false);
  barLayout->addWidget(tabScroll_);
  column->addWidget(bar_);
  sections_ = new VoViewSwitcher;
  sections_->setObjectName(QStringLiteral("parc-sections"));
  column->addWidget(sections_, 1);
  row->addLayout(column, 1);

  auto* panel = new VoSurface;
  panel->setObjectName(QStringLiteral("parc-side-panel"));
  panel->setFill([](const VoColors& c) { return c.surface; });
  panel->setBorder([](const VoColors& c) { return c.line; }, VoSurface::left);
  panel->setFixedWidth(0);
  auto* panelLayout = new QHBoxLayout(panel);
  panelLayout->setContentsMargins(1, 0, 0, 0);
  // The view keeps its full width while the panel opens, anchored on its left edge.
  panelSwitcher_ = new VoViewSwitcher;
  panelSwitcher_->setFixedWidth(InspectorHost::kInlineWidth - 1);
  panelLayout->addWidget(panelSwitcher_);
  panelLayout->addStretch();
  panel_ = panel;
  row->addWidget(panel_);
  stack_->addWidget(content_);

  makeHost();
  followLanguage(this, [this](const AppLocalizations&) { buildTabs(); });  // at once, and in another language
  follow(this, navProvider, &NavController::state,
         [this](const NavState& nav) { showSection(parcSectionOr(nav.target)); });
  follow(this, vaultStatusProvider, [this](VaultStatus status) { showStatus(status); });
}

void ParcScreen::buildTabs() {
  QList<VoTab> tabs;
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  for (ParcSection s : kSections) tabs << VoTab{sectionLabel(t, s), {}};
  const int index = section_ ? int(*section_) : 0;
  tabs_ = new VoTabs(
      tabs, index,
      [this](int i) {
        setInlineView(nullptr);
        ProviderScope::of(this).read(navProvider)->openParc(kSections[i]);
      },
      host_.widthClass() == WidthClass::narrow);
  tabs_->setObjectName(QStringLiteral("parc-tabs"));
  tabScroll_->setWidget(tabs_);         // the previous tab control goes
  tabs_->setAutoFillBackground(false);  // which setWidget turns on: the band's colour shows through
  tabScroll_->setFixedHeight(tabs_->sizeHint().height());
}

void ParcScreen::makeHost() {
  host_ = InspectorHost(host_.widthClass(), [this, guard = life_.guard()](QWidget* view) {
    if (!guard.gone()) {
      setInlineView(view);
    } else {
      delete view;
    }
  });
}

void ParcScreen::setWidthClass(WidthClass widthClass) {
  if (widthClass == host_.widthClass()) return;
  const bool compactChanged = (widthClass == WidthClass::narrow) != (host_.widthClass() == WidthClass::narrow);
  host_ = InspectorHost(widthClass, {});
  makeHost();
  // An editor in the side panel is not moved into a sheet or a page: it closes.
  if (widthClass != WidthClass::wide) setInlineView(nullptr);
  if (compactChanged) buildTabs();
  if (sectionView_) sectionView_->setInspectorHost(host_);
}

int ParcScreen::sidePanelWidth() const { return panel_->width(); }

bool ParcScreen::showsUnlock() const { return unlock_ && stack_->currentWidget() == unlock_; }

void ParcScreen::setInlineView(QWidget* view) {
  if (host_.widthClass() != WidthClass::wide && view) {
    delete view;  // only the wide class has a side panel
    return;
  }
  if (!view && !inlineView_) return;
  inlineView_ = view;
  panelSwitcher_->setView(view ? view : new QWidget);
  animatePanel(view ? InspectorHost::kInlineWidth : 0);
}

void ParcScreen::animatePanel(int to) {
  const int duration = Vo::of(this).motion.duration(160);
  if (panelAnimation_) {
    panelAnimation_->stop();
    panelAnimation_->deleteLater();
    panelAnimation_ = nullptr;
  }
  if (duration == 0 || panel_->width() == to) {
    panel_->setFixedWidth(to);
    return;
  }
  panelAnimation_ = new QVariantAnimation(this);
  panelAnimation_->setStartValue(panel_->width());
  panelAnimation_->setEndValue(to);
  panelAnimation_->setDuration(duration);
  panelAnimation_->setEasingCurve(QEasingCurve::OutCubic);
  connect(panelAnimation_, &QVariantAnimation::valueChanged, panel_,
          [this](const QVariant& value) { panel_->setFixedWidth(value.toInt()); });
  panelAnimation_->start();
}

void ParcScreen::showSection(ParcSection section) {
  if (section_ == section) return;
  section_ = section;
  if (tabs_) tabs_->setIndex(int(section));
  // A fresh view, with fresh state, for every change of section.
  // Made under the switcher, it builds once in the window's language instead of again when placed.
  ParcSectionView* view = makeParcSection(section, host_, sections_);
  view->setObjectName(QStringLiteral("parc-section"));
  sectionView_ = view;
  sections_->setView(view);
}

void ParcScreen::showStatus(VaultStatus status) {
  if (status == VaultStatus::unlocked) {
    stack_->setCurrentWidget(content_);
    if (unlock_) {
      unlock_->deleteLater();  // a new form, and its one automatic prompt, for the next lock
      unlock_ = nullptr;
    }
    return;
  }
  if (!unlock_) {
    unlock_ = new VaultUnlockView(true, this);
    unlock_->setObjectName(QStringLiteral("parc-unlock"));
    stack_->addWidget(unlock_);
  }
  stack_->setCurrentWidget(unlock_);
}

}  // namespace quorindal
