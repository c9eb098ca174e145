/*
 * Builds the frame of the developer tools: a header of tabs and buttons over a single view, which
 * is created for the shown tool and deleted when another replaces it. Tab clicks and the host's
 * requests both pass through choice_, and only a real change goes on to showTool(). The menus
 * write the appearance to the page and the dock side to the preferences, and the buttons are
 * redrawn from the change signals of those two. setPage() rewires the page's signals and decides
 * whether the current view can follow to the new page.
 */
#include "ui/screens/browser/browser_devtools.h"

#include "core/ignoring_failure.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/browser_prefs.h"
#include "ui/screens/browser/browser_console.h"
#include "ui/screens/browser/browser_devtools_texts.h"
#include "ui/screens/browser/browser_icons.h"
#include "ui/screens/browser/browser_inspector.h"
#include "ui/screens/browser/browser_metrics.h"
#include "ui/screens/browser/browser_network.h"
#include "ui/screens/browser/browser_performance.h"
#include "ui/screens/browser/browser_source.h"
#include "ui/screens/browser/browser_storage.h"
#include "ui/screens/browser/browser_texts.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_tabs.h"
#include "ui/widgets/vo_text.h"
#include "web/web_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorindal {
namespace {

using namespace devtools_texts;

// Source leaves the switch by break, so every path ends in a returned reference; with no default
// label, a compiler that checks enum switches can point at a tool added later.
const Text& toolLabel(DevTool tool) {
  switch (tool) {
    case DevTool::inspector:
      return toolInspector;
    case DevTool::console:
      return toolConsole;
    case DevTool::network:
      return toolNetwork;
    case DevTool::storage:
      return toolStorage;
    case DevTool::performance:
      return toolPerformance;
    case DevTool::source:
      break;
  }
  return toolSource;
}

const Text& schemeName(WebColorScheme scheme) {
  switch (scheme) {
    case WebColorScheme::light:
      return browser_texts::schemeLight;
    case WebColorScheme::dark:
      return browser_texts::schemeDark;
    case WebColorScheme::automatic:
      break;
  }
  return browser_texts::schemeAuto;
}

// The tip starts empty: the language callback or showScheme() sets it, so it can change with the
// language while the button stays.
VoIconButton* headerButton(const VoIcon& icon, const QString& name, std::function<void()> onPressed, QWidget* parent) {
  auto* b = new VoIconButton(icon, QString(), std::move(onPressed), parent);
  b->setObjectName(name);
  b->setSide(browser::kToolButtonSmall);
  b->setIconSize(browser::kToolGlyph);
  return b;
}

class Header : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), Vo::of(this).colors.line);
  }
};

}  // namespace

// options_ is declared before choice_, so it already holds the moved options when choice_ reads
// options_.tool; keep that order of members. prefs is held by reference and must outlive this
// widget.
BrowserDevTools::BrowserDevTools(std::shared_ptr<WebPage> page, BrowserPrefs& prefs, Options options, QWidget* parent)
    : QWidget(parent), page_(std::move(page)), prefs_(prefs), options_(std::move(options)), choice_(options_.tool) {
  setObjectName(QStringLiteral("browser-devtools"));
  const AppLocalizations& t = AppLocalizations::of(this);
  header_ = new Header(this);
  header_->setFixedHeight(browser::kToolRowHeight);
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(0, 0, browser::kBarGap, 0);
  row->setSpacing(browser::kBarGap);
  QList<VoTab> tabs;
  for (DevTool tool : kDevTools) tabs.append(VoTab{t.text(toolLabel(tool)), {}});
  // A DevTool's value doubles as its tab index, and kDevTools turns the index back into a tool, so
  // the enum and the array must keep one order: 2 is network in both.
  tabs_ = new VoTabs(
      tabs, int(shown()), [this](int i) { choose(kDevTools[std::size_t(i)]); }, true, header_);
  tabs_->setObjectName(QStringLiteral("devtools-tabs"));
  // Paired with the tabs by position, so this list needs the order and the length of kDevTools.
  const char* const names[] = {"inspector", "console", "network", "storage", "performance", "source"};
  for (int i = 0; i < int(kDevTools.size()); ++i)
    tabs_->tab(i)->setObjectName(QStringLiteral("devtools-tab-") + QLatin1String(names[i]));
  // The stretch gives the tabs all the spare width, which pushes the buttons to the right end.
  row->addWidget(tabs_, 1, Qt::AlignLeft | Qt::AlignBottom);
  scheme_ = headerButton(
      VoIcon(), QStringLiteral("devtools-scheme"), [this] { schemeMenu(); }, header_);
  row->addWidget(scheme_);
  if (!options_.compact) {
    dock_ = headerButton(
        VoIcon(), QStringLiteral("devtools-dock"), [this] { dockMenu(); }, header_);
    row->addWidget(dock_);
    // With dock_ as the context, the connection ends with the button, so showDock() is not called
    // on a deleted one.
    connect(&prefs_.state(), &NotifierSignals::changed, dock_, [this] { showDock(); });
    showDock();
  }
  // An empty function means no button; close_ then stays null and the language callback skips it.
  if (options_.onClose) {
    close_ = headerButton(VoGlyph::close, QStringLiteral("devtools-close"), options_.onClose, header_);
    row->addWidget(close_);
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(header_);
  followLanguage(this, [this](const AppLocalizations& tr) {
    for (int i = 0; i < int(kDevTools.size()); ++i) {
      // VoTabs keeps its labels: a new strip for another language would lose the focus.
      if (VoInteractive* tab = tabs_->tab(i)) tab->setAccessibleName(tr.text(toolLabel(kDevTools[std::size_t(i)])));
    }
    if (dock_) dock_->setTip(tr.text(toolsPosition));
    if (close_) close_->setTip(tr.text(browser_texts::close));
    // The scheme's tip contains translated words, so it is rebuilt with the others.
    showScheme();
  });
  // paintEvent() looks the colours up each time, so a repaint is enough here.
  voWatch(this, [this] { update(); });
  // Passing the page already held only connects its signals and sets the scheme button; the first
  // view comes from showTool() just after.
  setPage(page_);
  showTool();
}

BrowserDevTools::~BrowserDevTools() = default;

void BrowserDevTools::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Vo::of(this).colors.surface);
}

// The page must not be null. The comparison has to come before the move, which overwrites page_.
void BrowserDevTools::setPage(std::shared_ptr<WebPage> page) {
  const bool other = page != page_;
  page_ = std::move(page);
  // Both connections have pageLinks_ as their context, so deleting it cuts the old page off in one
  // step; on the first call it is null and the delete does nothing.
  delete pageLinks_;
  pageLinks_ = new QObject(this);
  connect(&page_->colorScheme, &NotifierSignals::changed, pageLinks_, [this] { showScheme(); });
  connect(&page_->appDark, &NotifierSignals::changed, pageLinks_, [this] { showScheme(); });
  showScheme();
  // The same page again leaves the view alone, with whatever the user has open in it.
  if (!other || !view_) return;
  // The console follows the new page at once; the other views start afresh on it.
  if (auto* console = qobject_cast<BrowserConsoleView*>(view_)) {
    console->setPage(page_);
  } else if (auto* network = qobject_cast<BrowserNetworkView*>(view_)) {
    network->setPage(page_);
  } else {
    // Builds a new view of the same tool; it reads page_, which is why that was replaced first.
    showTool();
  }
}

void BrowserDevTools::request(std::optional<DevTool> tool) {
  if (choice_.request(tool)) showTool();
}

// choice_ holds the new tool before showTool() moves the tab strip, so choosing that tool once
// more stops here.
void BrowserDevTools::choose(DevTool tool) {
  if (choice_.choose(tool)) showTool();
}

// The old view is deleted at once, not later, so its state is lost on a switch and this must not
// be called from one of that view's own handlers. Deleting the widget also takes it out of the
// layout.
void BrowserDevTools::showTool() {
  tabs_->setIndex(int(shown()));
  delete view_;
  switch (shown()) {
    case DevTool::inspector:
      view_ = new BrowserInspectorPanel(page_, options_.compact, this);
      break;
    case DevTool::console:
      view_ = new BrowserConsoleView(page_, this);
      break;
    case DevTool::network:
      view_ = new BrowserNetworkView(page_, this);
      break;
    case DevTool::storage:
      view_ = new BrowserStorageView(page_, this);
      break;
    case DevTool::performance:
      view_ = new BrowserPerformanceView(page_, this);
      break;
    case DevTool::source:
      view_ = new BrowserSourceView(page_, this);
      break;
  }
  // The cast relies on the constructor having installed a QVBoxLayout. The stretch gives the view
  // all the height under the fixed header.
  static_cast<QVBoxLayout*>(layout())->addWidget(view_, 1);
  // A child created under a parent already on screen starts hidden.
  view_->show();
}

// The icon tells what the page looks like now, the active state whether a scheme was forced: under
// automatic with a dark result, the button has a moon but is not active.
void BrowserDevTools::showScheme() {
  const WebColorScheme scheme = page_->colorScheme.value();
  scheme_->setIcon(browserIcon(page_->effectiveDark() ? BrowserIcon::moon : BrowserIcon::sun));
  scheme_->setActive(scheme != WebColorScheme::automatic);
  const AppLocalizations& t = AppLocalizations::of(this);
  scheme_->setTip(t.text(browser_texts::pageAppearance) + QStringLiteral(" : ") + t.text(schemeName(scheme)));
}

// Needs dock_, which compact mode never creates; the calls come from the branch that creates it
// and from the connection tied to it.
void BrowserDevTools::showDock() {
  switch (prefs_.state().value().dock) {
    case DevToolsDock::bottom:
      dock_->setIcon(browserIcon(BrowserIcon::dockBottom));
      break;
    case DevToolsDock::right:
      dock_->setIcon(browserIcon(BrowserIcon::dockRight));
      break;
    case DevToolsDock::left:
      dock_->setIcon(browserIcon(BrowserIcon::dockLeft));
      break;
  }
}

// Opens the menu at the button's lower left corner, with the radio mark on the current scheme.
void BrowserDevTools::schemeMenu() {
  const WebColorScheme now = page_->colorScheme.value();
  const AppLocalizations& t = AppLocalizations::of(this);
  VoMenuEntries<WebColorScheme> items;
  for (WebColorScheme s : {WebColorScheme::automatic, WebColorScheme::light, WebColorScheme::dark}) {
    items.push_back(VoMenuItem<WebColorScheme>{s, t.text(schemeName(s)),
                                               browserIcon(s == now ? BrowserIcon::radioOn : BrowserIcon::radioOff),
                                               std::nullopt, false, std::nullopt, std::nullopt});
  }
  // The page outlives the menu even when the tools close meanwhile.
  [](QWidget* context, std::shared_ptr<WebPage> page, VoMenuEntries<WebColorScheme> entries,
     QPoint at) -> QCoro::Task<void> {
    // The lambda captures nothing and takes all it needs as parameters, which live in the
    // coroutine's frame; captures would be gone with the temporary lambda at the first suspension.
    QCoro::Task<std::optional<WebColorScheme>> showing = showVoMenu(context, std::move(entries), at);
    const std::optional<WebColorScheme> chosen = co_await std::move(showing);
    // No choice leaves the page as it was.
    if (!chosen) co_return;
    QCoro::Task<void> setting = page->setColorScheme(*chosen);
    co_await std::move(setting);
  }(this, page_, std::move(items), scheme_->mapToGlobal(QPoint(0, scheme_->height())));
}

void BrowserDevTools::dockMenu() {
  const DevToolsDock now = prefs_.state().value().dock;
  const AppLocalizations& t = AppLocalizations::of(this);
  VoMenuEntries<DevToolsDock> items;
  // Pointers to the texts, since an array cannot hold references; the texts live as long as the
  // program.
  const std::pair<DevToolsDock, const Text*> choices[] = {
      {DevToolsDock::bottom, &dockBottom}, {DevToolsDock::right, &dockRight}, {DevToolsDock::left, &dockLeft}};
  for (const auto& [dock, label] : choices) {
    items.push_back(VoMenuItem<DevToolsDock>{dock, t.text(*label),
                                             browserIcon(dock == now ? BrowserIcon::radioOn : BrowserIcon::radioOff),
                                             std::nullopt, false, std::nullopt, std::nullopt});
  }
  // Copied as a pointer so that the coroutine does not go through this widget after the wait; the
  // preferences must outlive the menu.
  BrowserPrefs* prefs = &prefs_;
  [](QWidget* context, BrowserPrefs* prefs, VoMenuEntries<DevToolsDock> entries, QPoint at) -> QCoro::Task<void> {
    QCoro::Task<std::optional<DevToolsDock>> showing = showVoMenu(context, std::move(entries), at);
    const std::optional<DevToolsDock> chosen = co_await std::move(showing);
    // The button is not touched here: showDock() runs when the preferences report the change.
    if (chosen) prefs->setDock(*chosen);
  }(this, prefs, std::move(items), dock_->mapToGlobal(QPoint(0, dock_->height())));
}

}  // namespace quorindal
