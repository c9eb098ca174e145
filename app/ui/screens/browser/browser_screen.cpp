/*
 * Builds the browser screen once and then keeps it in step with the open tabs, the model's flags
 * and the preferences. A change in one of them leads to show steps that read the current state and
 * set the widgets from it. A tab change adds and drops chips and page views, binds the toolbar to
 * the active page and applies the flags, which in turn place the docked tools. Key presses reach
 * the same model through an application-wide filter. Menus wait in coroutines, which check a
 * lifetime guard before they touch the screen again.
 */
#include "ui/screens/browser/browser_screen.h"

#include "core/ignoring_failure.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/browser_prefs.h"
#include "ui/app/browser_providers.h"
#include "ui/app/keymap_state.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/browser/browser_devtools.h"
#include "ui/screens/browser/browser_devtools_texts.h"
#include "ui/screens/browser/browser_dock_area.h"
#include "ui/screens/browser/browser_dock_layout.h"
#include "ui/screens/browser/browser_icons.h"
#include "ui/screens/browser/browser_metrics.h"
#include "ui/screens/browser/browser_screen_model.h"
#include "ui/screens/browser/browser_texts.h"
#include "ui/screens/browser/device_frame.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_platform.h"
#include "ui/widgets/vo_segmented.h"
#include "ui/widgets/vo_sheet.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"
#include "web/browser_tabs.h"
#include "web/web_host.h"
#include "web/web_page.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace quorindal {
namespace {

using namespace browser_texts;

// The text is looked up in the language of the moment, so a string stored in a widget has to be
// set again by followLanguage in build() or by a later show step.
QString say(const QWidget* w, const Text& text) { return AppLocalizations::of(w).text(text); }

// A bar of a fixed height on a token colour, with a line under it.
class Bar : public QWidget {
 public:
  Bar(const QString& name, int height, bool raised, QWidget* parent) : QWidget(parent), raised_(raised) {
    setObjectName(name);
    setFixedHeight(height);
    voWatch(this, [this] { update(); });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const VoColors& c = Vo::of(this).colors;
    painter.fillRect(rect(), raised_ ? c.raised : c.surface);
    // The line lies inside the bar's own height, so content that fills the bar to its last pixel
    // would cover it.
    painter.fillRect(QRect(0, height() - 1, width(), 1), c.line);
  }

 private:
  bool raised_;
};

QHBoxLayout* rowIn(QWidget* bar, int left = browser::kBarSide, int spacing = browser::kBarGap) {
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(left, 0, browser::kBarSide, 0);
  row->setSpacing(spacing);
  return row;
}

// onPressed may be left empty: a handler that needs the button itself, such as one that opens a
// menu under it, is set once the button exists.
VoIconButton* button(BrowserIcon icon, const QString& name, int side, int glyph, std::function<void()> onPressed,
                     QWidget* parent) {
  auto* b = new VoIconButton(browserIcon(icon), QString(), std::move(onPressed), parent);
  b->setObjectName(name);
  b->setSide(side);
  b->setIconSize(glyph);
  return b;
}

// One tab of the strip: its title (or "New tab"), a close button; a click selects it.
class TabChip : public VoInteractive {
 public:
  TabChip(std::shared_ptr<WebPage> page, QWidget* parent) : VoInteractive(parent), page_(std::move(page)) {
    setObjectName(QStringLiteral("tab-") + page_->id());
    setFixedSize(browser::kTabWidth, browser::kTabHeight);
    // button() takes a BrowserIcon, while the cross is a VoGlyph, so the globe passed here is
    // replaced at once.
    close_ = button(BrowserIcon::globe, QStringLiteral("tab-close"), browser::kTabCloseSide, browser::kTabCloseIcon, {},
                    this);
    close_->setIcon(VoGlyph::close);
    close_->setFocusOnClick(false);
    // The chip paints straight from the page's values, so it only has to repaint when one of these
    // three changes. The chip is the receiver of the connections, which therefore end with it.
    for (const NotifierSignals* n :
         std::initializer_list<const NotifierSignals*>{&page_->title, &page_->url, &page_->loading}) {
      connect(n, &NotifierSignals::changed, this, [this] { update(); });
    }
  }
  void setActive(bool on) {
    active_ = on;
    update();
  }
  bool active() const { return active_; }
  VoIconButton* closeButton() const { return close_; }
  QString shownTitle() const {
    const QString title = page_->displayTitle();
    return title.isEmpty() ? say(this, newTab) : title;
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    close_->move(width() - browser::kTabCloseRight, (height() - browser::kTabCloseSide) / 2);
  }
  void paintContent(QPainter& painter, const VoInteractionState& state) override {
    const Vo vo = Vo::of(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = active_ ? vo.colors.raised : (state.hovered ? voWithAlpha(vo.colors.ink, 0.05) : Qt::transparent);
    painter.setPen(active_ ? vo.colors.line : Qt::transparent);
    painter.setBrush(fill);
    // The half-pixel inset puts the one-pixel outline on pixel centres. On the edge itself,
    // antialiasing would spread it over two pixels and the widget would clip half of it.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), VoRadius::control, VoRadius::control);
    const QColor ink = active_ ? vo.colors.ink : vo.colors.inkMuted;
    const VoIcon icon = page_->loading.value() ? browserIcon(BrowserIcon::reload) : browserIcon(BrowserIcon::globe);
    icon.paint(
        painter,
        QRectF(browser::kTabIconLeft, (height() - browser::kTabIcon) / 2.0, browser::kTabIcon, browser::kTabIcon),
        page_->loading.value() ? vo.colors.inkMuted : ink);
    const VoTextStyle style = active_ ? vo.type.smallStrong() : vo.type.small();
    QFont font(style.fontFamily);
    font.setPixelSize(style.size);
    font.setWeight(QFont::Weight(style.weight));
    painter.setFont(font);
    painter.setPen(ink);
    // The title's space excludes both the icon on the left and the close button on the right, so a
    // long title is elided before it runs under the button.
    const QRect textRect(browser::kTabTextLeft, 0, width() - browser::kTabTextLeft - browser::kTabTextRight, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font).elidedText(shownTitle(), Qt::ElideRight, textRect.width()));
  }

 private:
  std::shared_ptr<WebPage> page_;
  VoIconButton* close_;
  bool active_ = false;
};

// The 2-pixel line of the active page's load.
class ProgressLine : public QWidget {
 public:
  explicit ProgressLine(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("browser-progress"));
    setFixedHeight(browser::kProgressHeight);
    voWatch(this, [this] { update(); });
  }
  // This hides QWidget::show() and does not change the visibility; showActive does that with
  // setVisible. A line that is visible but not loading paints nothing and keeps its height, so the
  // page below does not jump when a load starts or ends.
  void show(bool loading, int progress) {
    loading_ = loading;
    progress_ = progress;
    update();
  }
  bool loading() const { return loading_; }
  int progress() const { return progress_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!loading_) return;
    QPainter painter(this);
    const QColor accent = Vo::of(this).colors.accent;
    if (progress_ > 0) {
      painter.fillRect(QRect(0, 0, width() * progress_ / 100, height()), accent);
    } else {
      painter.fillRect(QRect(width() / 3, 0, width() / 3, height()), accent);  // still waiting
    }
  }

 private:
  bool loading_ = false;
  int progress_ = 0;
};

// One history row under the address field.
class SuggestionRow : public VoInteractive {
 public:
  SuggestionRow(const HistoryEntry& entry, std::function<void()> go, QWidget* parent)
      : VoInteractive(parent), entry_(entry) {
    setFixedHeight(browser::kSuggestionHeight);
    // A click has to leave the focus in the address field. If the field lost it, eventFilter would
    // empty the list on FocusOut and the row would be gone before its tap was handled.
    setFocusOnClick(false);
    setOnTap(std::move(go));
  }

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override {
    const Vo vo = Vo::of(this);
    if (state.hovered) painter.fillRect(rect(), voWithAlpha(vo.colors.ink, 0.05));
    browserIcon(BrowserIcon::history)
        .paint(painter,
               QRectF(browser::kSuggestionSide, browser::kSuggestionIconTop, browser::kSuggestionIcon,
                      browser::kSuggestionIcon),
               vo.colors.inkMuted);
    const int free = width() - browser::kSuggestionShareLeft - browser::kSuggestionSide;
    // The title gets a third of the free width and the address starts where it ends. With 900
    // pixels free the title takes 300; an entry without a title gives its address the whole row.
    const int titleWidth = entry_.title.isEmpty() ? 0 : free / 3;
    QFont font(vo.type.small().fontFamily);
    font.setPixelSize(vo.type.small().size);
    painter.setFont(font);
    painter.setPen(vo.colors.ink);
    if (titleWidth > 0) {
      painter.drawText(
          QRect(browser::kSuggestionTextLeft, 0, titleWidth - browser::kSuggestionTitleGap, height()), Qt::AlignVCenter,
          QFontMetrics(font).elidedText(entry_.title, Qt::ElideRight, titleWidth - browser::kSuggestionTitleGap));
    }
    QFont mono(vo.type.monoSmall().fontFamily);
    mono.setPixelSize(vo.type.monoSmall().size);
    painter.setFont(mono);
    painter.setPen(vo.colors.inkMuted);
    const int left = browser::kSuggestionTextLeft + titleWidth;
    painter.drawText(
        QRect(left, 0, width() - left - browser::kSuggestionSide, height()), Qt::AlignVCenter,
        QFontMetrics(mono).elidedText(entry_.url, Qt::ElideRight, width() - left - browser::kSuggestionSide));
  }

 private:
  HistoryEntry entry_;
};

// Falls back from the title to the host, and from there to the address as it stands. Strict
// parsing gives a malformed address an empty host, so such an entry still gets a label.
QString menuLabel(const QString& title, const QString& url) {
  if (!title.isEmpty()) return title;
  const QString host = QUrl(url, QUrl::StrictMode).host();
  return host.isEmpty() ? url : host;
}

}  // namespace

// The pointers are plain because the widgets belong to their Qt parents. build() fills them once,
// apart from tools, which is null whenever no tools are docked, and the chips, which come and go
// with the tabs.
struct BrowserScreen::Parts {
  QWidget* strip = nullptr;
  QHBoxLayout* chips = nullptr;
  // Keyed by page id, as views_ is. showTabs keeps both maps to the ids of the open pages.
  QHash<QString, TabChip*> chipOf;
  Bar* toolbar = nullptr;
  VoIconButton* back = nullptr;
  VoIconButton* forward = nullptr;
  VoIconButton* reload = nullptr;
  VoTextField* address = nullptr;
  VoIconButton* star = nullptr;
  VoIconButton* bookmarks = nullptr;
  VoIconButton* history = nullptr;
  VoIconButton* responsive = nullptr;
  VoIconButton* find = nullptr;
  VoIconButton* devTools = nullptr;
  VoIconButton* menu = nullptr;
  QWidget* suggestions = nullptr;
  QVBoxLayout* suggestionRows = nullptr;
  Bar* findBar = nullptr;
  VoTextField* findField = nullptr;
  Bar* responsiveBar = nullptr;
  VoSegmented<DevicePreset>* presets = nullptr;
  VoText* sizeText = nullptr;
  QWidget* custom = nullptr;
  VoTextField* customWidth = nullptr;
  VoTextField* customHeight = nullptr;
  VoIconButton* rotate = nullptr;
  VoIconButton* mobileUa = nullptr;
  ProgressLine* progress = nullptr;
  QStackedWidget* body = nullptr;
  VoEmptyState* empty = nullptr;
  VoEmptyState* unsupported = nullptr;
  QWidget* area = nullptr;          // holds the page stack, or the device frame holding it
  BrowserDockArea* dock = nullptr;  // the area beside the docked tools
  BrowserDevTools* tools = nullptr;
  DeviceFrame* frame = nullptr;
  bool suggestionsWanted = false;
};

// The order matters: the model needs the tabs and preferences, build() already reads the model's
// flags, and the show steps need the widgets. The signals report later changes only, so the four
// calls at the end bring the screen to the present state.
BrowserScreen::BrowserScreen(QWidget* parent) : QWidget(parent), parts_(std::make_unique<Parts>()) {
  setObjectName(QStringLiteral("browser-screen"));
  ProviderContainer& state = ProviderScope::of(parent);
  tabs_ = state.read(browserTabsProvider);
  prefs_ = state.read(browserPrefsProvider);
  host_ = state.read(webHostProvider);
  model_ = std::make_unique<BrowserScreenModel>(*tabs_, *prefs_);
  build();
  // showTabs comes first because showActive looks up the active page's holder in views_, and for a
  // new tab showTabs is what puts it there.
  connect(&tabs_->state(), &NotifierSignals::changed, this, [this] {
    showTabs();
    showActive();
  });
  connect(&model_->flags(), &NotifierSignals::changed, this, [this] { showFlags(); });
  connect(&prefs_->state(), &NotifierSignals::changed, this, [this] {
    syncAddress();
    showDevTools();
  });
  voWatch(this, [this] {
    applyTheme();
    update();
  });
  // The keyboard focus sits in a child widget or in the page's view, so the screen's own key
  // handler could miss presses that they consume. A filter on the application sees a press before
  // its target does.
  qApp->installEventFilter(this);
  showTabs();
  showActive();
  showFlags();
  applyTheme();
}

BrowserDevTools* BrowserScreen::dockedTools() const { return parts_->tools; }

BrowserScreen::~BrowserScreen() {
  // Ending the lifetime tells the coroutines still waiting on a menu that the screen is gone, so
  // they return without using it.
  life_.end();
  qApp->removeEventFilter(this);
}

// A width of 0 means the screen has not been laid out yet; it counts as wide.
bool BrowserScreen::compact() const { return width() > 0 && width() < kBrowserCompactWidth; }

// Creates the rows from top to bottom: tabs, toolbar, suggestions, find bar, responsive bar,
// progress line and page area. Only the last one stretches, so a bar that appears takes its height
// from the page. What is visible is left to the show steps.
void BrowserScreen::build() {
  Parts& p = *parts_;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The tab strip.
  auto* strip = new Bar(QStringLiteral("browser-tabs"), browser::kTabStripHeight, false, this);
  auto* stripRow = rowIn(strip, browser::kTabStripLeft);
  auto* scroller = new QScrollArea(strip);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setFocusPolicy(Qt::NoFocus);  // the tabs inside take the focus, not their frame
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller->setWidgetResizable(true);
  scroller->viewport()->setAutoFillBackground(false);
  auto* chipsHolder = new QWidget;
  chipsHolder->setAutoFillBackground(false);
  p.chips = new QHBoxLayout(chipsHolder);
  p.chips->setContentsMargins(0, 0, 0, 0);
  p.chips->setSpacing(browser::kTabGap);
  // The stretch stays last, since showTabs inserts chips from index 0 on. It takes up the spare
  // width and keeps the chips at the left.
  p.chips->addStretch(1);
  scroller->setWidget(chipsHolder);
  chipsHolder->setAutoFillBackground(false);  // setWidget turned it on: the strip shows through
  stripRow->addWidget(scroller, 1);
  auto* newTabButton = new VoIconButton(
      VoGlyph::plus, QString(), [this] { tabs_->newTab(); }, strip);
  newTabButton->setObjectName(QStringLiteral("browser-new-tab"));
  newTabButton->setSide(browser::kNewTabSide);
  newTabButton->setIconSize(browser::kNewTabIcon);
  stripRow->addWidget(newTabButton);
  p.strip = strip;
  column->addWidget(strip);

  // The toolbar.
  p.toolbar = new Bar(QStringLiteral("browser-toolbar"), browser::kToolbarHeight, false, this);
  auto* tools = rowIn(p.toolbar);
  // Asks for the active page when a button is pressed rather than when it is built, so handlers
  // made once act on whichever tab is active then. It is null without a tab, which each handler
  // checks.
  const auto active = [this] { return tabs_->state().value().active(); };
  p.back = button(
      BrowserIcon::back, QStringLiteral("browser-back"), browser::kToolButtonSide, browser::kToolButtonIcon,
      [active] {
        if (auto page = active()) page->goBack();
      },
      p.toolbar);
  p.forward = button(
      BrowserIcon::forward, QStringLiteral("browser-forward"), browser::kToolButtonSide, browser::kToolButtonIcon,
      [active] {
        if (auto page = active()) page->goForward();
      },
      p.toolbar);
  p.reload = button(
      BrowserIcon::reload, QStringLiteral("browser-reload"), browser::kToolButtonSide, browser::kToolButtonIcon,
      [active] {
        const auto page = active();
        if (!page) return;
        // One button does both jobs. bindPage switches its icon and tip on the same loading value,
        // so what it shows and what it does agree.
        if (page->loading.value()) {
          page->stop();
        } else {
          page->reload();
        }
      },
      p.toolbar);
  tools->addWidget(p.back);
  tools->addWidget(p.forward);
  tools->addWidget(p.reload);
  tools->addSpacing(browser::kToolbarGap);
  // Created without a parent because the address field does not exist yet; the field receives it
  // below through options.suffix.
  p.star = button(
      BrowserIcon::star, QStringLiteral("browser-bookmark"), browser::kBookmarkButtonSide, browser::kBookmarkButtonIcon,
      [this, active] {
        if (auto page = active()) prefs_->toggleBookmark(page->url.value(), page->displayTitle());
      },
      nullptr);
  VoTextFieldOptions options;
  options.mono = true;
  options.dense = true;
  options.suffix = p.star;
  options.onChanged = [this](const QString& text) { showSuggestions(text); };
  options.onSubmitted = [this](const QString& text) { go(text); };
  p.address = new VoTextField(options, p.toolbar);
  p.address->setObjectName(QStringLiteral("browser-address"));
  p.address->editor()->installEventFilter(this);
  tools->addWidget(p.address, 1);
  tools->addSpacing(browser::kToolbarGap);
  p.bookmarks = button(BrowserIcon::star, QStringLiteral("browser-bookmarks"), browser::kToolButtonSide,
                       browser::kToolButtonIcon, {}, p.toolbar);
  // The handler is set afterwards because it passes the button as the menu's anchor. It goes
  // through parts_, as the local reference p is gone by the time of a press.
  p.bookmarks->setOnPressed([this] { openBookmarks(parts_->bookmarks); });
  p.history = button(BrowserIcon::history, QStringLiteral("browser-history"), browser::kToolButtonSide,
                     browser::kToolButtonIcon, {}, p.toolbar);
  p.history->setOnPressed([this] { openHistory(parts_->history); });
  p.responsive = button(
      BrowserIcon::responsive, QStringLiteral("browser-responsive"), browser::kToolButtonSide, browser::kToolButtonIcon,
      [this] { ignoringFailure(model_->setResponsive(!model_->flags().value().responsive)); }, p.toolbar);
  p.find = button(
      BrowserIcon::find, QStringLiteral("browser-find"), browser::kToolButtonSide, browser::kToolButtonIcon,
      [this] { model_->setFindOpen(!model_->flags().value().findOpen); }, p.toolbar);
  p.devTools = button(
      BrowserIcon::code, QStringLiteral("browser-devtools"), browser::kToolButtonSide, browser::kToolButtonIcon,
      [this] { runThen(model_->toggleDevTools(compact())); }, p.toolbar);
  p.menu = button(BrowserIcon::more, QStringLiteral("browser-menu"), browser::kToolButtonSide, browser::kToolButtonIcon,
                  {}, p.toolbar);
  p.menu->setOnPressed([this] { openMenu(parts_->menu); });
  for (QWidget* w :
       {static_cast<QWidget*>(p.bookmarks), static_cast<QWidget*>(p.history), static_cast<QWidget*>(p.responsive),
        static_cast<QWidget*>(p.find), static_cast<QWidget*>(p.devTools), static_cast<QWidget*>(p.menu)})
    tools->addWidget(w);
  column->addWidget(p.toolbar);

  // The suggestions, pushing what is below down.
  p.suggestions = new Bar(QStringLiteral("browser-suggestions"), 0, false, this);
  // Bar fixes its height in its constructor, here at 0. These two calls lift that limit, and
  // showSuggestions then sets a height that fits its rows.
  p.suggestions->setMinimumHeight(0);
  p.suggestions->setMaximumHeight(QWIDGETSIZE_MAX);
  p.suggestionRows = new QVBoxLayout(p.suggestions);
  // The bottom pixel is left free so that the rows do not cover the line the bar draws there.
  p.suggestionRows->setContentsMargins(0, 0, 0, 1);
  p.suggestionRows->setSpacing(0);
  p.suggestions->hide();
  column->addWidget(p.suggestions);

  // The find bar.
  p.findBar = new Bar(QStringLiteral("browser-find-bar"), browser::kSubBarHeight, true, this);
  auto* findRow = rowIn(p.findBar);
  VoTextFieldOptions findOptions;
  findOptions.dense = true;
  findOptions.onChanged = [active](const QString& text) {
    const auto page = active();
    // A page can be without an engine, for instance where the host is unsupported and no view is
    // built for it. Typing in the field then does nothing.
    if (!page || !page->engine()) return;
    if (text.isEmpty()) {
      page->engine()->clearFind();
    } else {
      page->engine()->find(text);
    }
  };
  // Enter passes the same text to find() again. An empty text is ignored here, as onChanged has
  // already cleared the find.
  findOptions.onSubmitted = [active](const QString& text) {
    const auto page = active();
    if (page && page->engine() && !text.isEmpty()) page->engine()->find(text);
  };
  p.findField = new VoTextField(findOptions, p.findBar);
  p.findField->setObjectName(QStringLiteral("browser-find-field"));
  findRow->addWidget(p.findField, 1);
  auto* closeFind = new VoIconButton(
      VoGlyph::close, QString(), [this] { model_->setFindOpen(false); }, p.findBar);
  closeFind->setObjectName(QStringLiteral("browser-find-close"));
  closeFind->setSide(browser::kBarButtonSide);
  closeFind->setIconSize(browser::kBarButtonIcon);
  findRow->addWidget(closeFind);
  column->addWidget(p.findBar);

  // The responsive bar.
  p.responsiveBar = new Bar(QStringLiteral("browser-responsive-bar"), browser::kSubBarHeight, true, this);
  auto* responsiveRow = rowIn(p.responsiveBar);
  // The values and the labels are matched by position. A preset that is added or moved has to
  // change place in both lists, and in the setLabels call of followLanguage below.
  p.presets = new VoSegmented<DevicePreset>(
      {DevicePreset::phone, DevicePreset::tablet, DevicePreset::laptop, DevicePreset::custom}, DevicePreset::phone,
      {say(this, phone), say(this, tablet), say(this, laptop), say(this, custom)},
      [this](const DevicePreset& preset) { model_->setPreset(preset); }, p.responsiveBar);
  p.presets->setFixedWidth(browser::kPresetsWidth);
  responsiveRow->addWidget(p.presets);
  responsiveRow->addSpacing(browser::kPresetsGap);
  p.sizeText = new VoText(
      QString(), [](const Vo& vo) { return vo.type.monoSmall(); }, p.responsiveBar);
  p.sizeText->setObjectName(QStringLiteral("browser-responsive-size"));
  responsiveRow->addWidget(p.sizeText);
  p.custom = new QWidget(p.responsiveBar);
  auto* customRow = new QHBoxLayout(p.custom);
  customRow->setContentsMargins(0, 0, 0, 0);
  customRow->setSpacing(browser::kCustomSizeGap);
  // Both fields report through this one handler, and the model gets both texts each time,
  // whichever of them changed.
  const auto customChanged = [this](const QString&) {
    model_->setCustomSize(parts_->customWidth->text(), parts_->customHeight->text());
  };
  VoTextFieldOptions sizeOptions;
  sizeOptions.mono = true;
  sizeOptions.dense = true;
  sizeOptions.onChanged = customChanged;
  p.customWidth = new VoTextField(sizeOptions, p.custom);
  p.customWidth->setObjectName(QStringLiteral("browser-responsive-w"));
  p.customWidth->setFixedWidth(browser::kCustomSizeFieldWidth);
  p.customWidth->setText(model_->flags().value().customWidth);
  auto* times = new VoText(
      QStringLiteral("\u00d7"), [](const Vo& vo) { return vo.type.caption(); }, p.custom);
  p.customHeight = new VoTextField(sizeOptions, p.custom);
  p.customHeight->setObjectName(QStringLiteral("browser-responsive-h"));
  p.customHeight->setFixedWidth(browser::kCustomSizeFieldWidth);
  p.customHeight->setText(model_->flags().value().customHeight);
  customRow->addWidget(p.customWidth);
  customRow->addWidget(times);
  customRow->addWidget(p.customHeight);
  responsiveRow->addWidget(p.custom);
  responsiveRow->addSpacing(browser::kResponsiveButtonsGap);
  p.rotate = button(
      BrowserIcon::rotate, QStringLiteral("browser-rotate"), browser::kBarButtonSide, browser::kBarButtonIcon,
      [this] { model_->rotate(); }, p.responsiveBar);
  p.mobileUa = button(
      BrowserIcon::phone, QStringLiteral("browser-mobile-ua"), browser::kBarButtonSide, browser::kBarButtonIcon,
      [this, active] { ignoringFailure(model_->setMobileUa(!model_->flags().value().mobileUa, active())); },
      p.responsiveBar);
  responsiveRow->addWidget(p.rotate);
  responsiveRow->addWidget(p.mobileUa);
  responsiveRow->addStretch(1);
  auto* closeResponsive = new VoIconButton(
      VoGlyph::close, QString(), [this] { ignoringFailure(model_->setResponsive(false)); }, p.responsiveBar);
  closeResponsive->setObjectName(QStringLiteral("browser-responsive-close"));
  closeResponsive->setSide(browser::kBarButtonSide);
  closeResponsive->setIconSize(browser::kBarButtonIcon);
  responsiveRow->addWidget(closeResponsive);
  column->addWidget(p.responsiveBar);

  p.progress = new ProgressLine(this);
  column->addWidget(p.progress);

  // The page area.
  p.body = new QStackedWidget(this);
  p.empty = new VoEmptyState(
      VoEmptyState::Options{say(this, noPage), say(this, noPageBody), say(this, newTab), [this] { tabs_->newTab(); }},
      p.body);
  p.empty->setObjectName(QStringLiteral("browser-empty"));
  p.unsupported = new VoEmptyState(VoEmptyState::Options{say(this, noEngine), QString(), say(this, openExternal),
                                                         [this] {
                                                           const auto page = tabs_->state().value().active();
                                                           if (!page) return;
                                                           // Strict parsing rejects a malformed address rather
                                                           // than repairing it, so nothing is handed to the
                                                           // system for one.
                                                           const QUrl url(page->url.value(), QUrl::StrictMode);
                                                           if (url.isValid()) QDesktopServices::openUrl(url);
                                                         }},
                                   p.body);
  p.unsupported->setObjectName(QStringLiteral("browser-unsupported"));
  p.area = new QWidget(p.body);
  auto* areaLayout = new QVBoxLayout(p.area);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  // pages_ holds one holder per tab and is the single widget that moves between this layout and
  // the device frame, which showFlags arranges.
  pages_ = new QStackedWidget(p.area);
  pages_->setObjectName(QStringLiteral("browser-pages"));
  areaLayout->addWidget(pages_);
  p.frame = new DeviceFrame(p.area);
  p.frame->hide();
  areaLayout->addWidget(p.frame);
  p.body->addWidget(p.empty);
  p.body->addWidget(p.unsupported);
  p.dock = new BrowserDockArea(p.area, p.body);
  p.dock->setObjectName(QStringLiteral("browser-dock"));
  // The dock side is read during the drag and not captured, because the preference can change
  // while the dock area lives on.
  p.dock->onDrag = [this](double delta, int extent) {
    model_->dragHandle(prefs_->state().value().dock, delta, extent);
  };
  p.body->addWidget(p.dock);
  column->addWidget(p.body, 1);

  // Sets the texts that the widgets store. Chips are repainted as well, because an untitled page
  // shows the translated "New tab". syncAddress renews the star's tip but needs a page, hence the
  // check.
  followLanguage(this, [this](const AppLocalizations& t) {
    Parts& q = *parts_;
    q.back->setTip(t.text(back));
    q.forward->setTip(t.text(forward));
    q.address->setHint(t.text(addressHint));
    q.bookmarks->setTip(t.text(bookmarks));
    q.history->setTip(t.text(history));
    q.responsive->setTip(t.text(responsive));
    q.find->setTip(t.text(browser_texts::find));
    q.devTools->setTip(t.text(devtools_texts::devTools));
    q.menu->setTip(t.text(moreActions));
    q.findField->setHint(t.text(browser_texts::find));
    q.rotate->setTip(t.text(rotate));
    q.mobileUa->setTip(t.text(mobileAgent));
    q.presets->setLabels({t.text(phone), t.text(tablet), t.text(laptop), t.text(custom)});
    q.empty->setTexts(t.text(noPage), t.text(noPageBody));
    for (TabChip* chip : q.chipOf) {
      chip->closeButton()->setTip(t.text(closeTab));
      chip->update();
    }
    if (bound_) syncAddress();
  });
}

// Brings chips and page holders in line with the open pages, matching them by id. Going from pages
// A, B, C to A, C, D keeps the widgets of A and C, makes a chip and a holder for D and deletes
// both for B. A page that stays open keeps its view, and with it what the view shows.
void BrowserScreen::showTabs() {
  Parts& p = *parts_;
  const BrowserTabsState& state = tabs_->state().value();
  QSet<QString> ids;
  int index = 0;
  for (const std::shared_ptr<WebPage>& page : state.pages) {
    ids.insert(page->id());
    TabChip* chip = p.chipOf.value(page->id());
    if (!chip) {
      chip = new TabChip(page, p.chips->parentWidget());
      const QString id = page->id();
      chip->setOnTap([this, id] { tabs_->select(id); });
      chip->closeButton()->setOnPressed([this, id] { tabs_->close(id); });
      chip->closeButton()->setTip(say(this, closeTab));
      p.chipOf.insert(id, chip);
    }
    // Inserting at a running index puts existing chips in place again too, so the strip follows
    // the order of the pages and the stretch remains behind them.
    p.chips->insertWidget(index++, chip);
    chip->show();
    chip->setActive(state.activeId == page->id());
    // Views are built for background tabs as well, not just for the active one. An unsupported
    // host still gets an empty holder, so that views_ has an entry for the id.
    if (!views_.contains(page->id())) {
      auto* holder = new QWidget(pages_);
      holder->setObjectName(QStringLiteral("page-") + page->id());
      auto* layout = new QVBoxLayout(holder);
      layout->setContentsMargins(0, 0, 0, 0);
      if (host_->supported()) {
        QWidget* view = host_->buildView(*page, holder);
        layout->addWidget(view);
        // The holder's focus is the page's: keys reach the page, not the frame around it.
        holder->setFocusProxy(view);
      }
      pages_->addWidget(holder);
      views_.insert(page->id(), holder);
    }
  }
  // keys() returns a copy, so taking entries out of the map does not disturb the loop. The loop
  // over views_ relies on the same.
  for (const QString& id : p.chipOf.keys()) {
    if (ids.contains(id)) continue;
    delete p.chipOf.take(id);
  }
  for (const QString& id : views_.keys()) {
    if (ids.contains(id)) continue;
    QWidget* holder = views_.take(id);
    pages_->removeWidget(holder);
    delete holder;  // the view detaches its engine from the page as it goes
  }
}

// Chooses one of three faces: the empty state without a page, the notice where the host has no
// support, or the dock with the page. The page is bound first because showFlags, called at the
// end, judges by bound_ and not by the tabs' state.
void BrowserScreen::showActive() {
  Parts& p = *parts_;
  const std::shared_ptr<WebPage> page = tabs_->state().value().active();
  if (page != bound_) bindPage(page);
  const bool hasPage = bool(page);
  p.toolbar->setVisible(hasPage);
  p.progress->setVisible(hasPage);
  if (!hasPage) {
    p.body->setCurrentWidget(p.empty);
  } else if (!host_->supported()) {
    p.unsupported->setTexts(say(this, noEngine), page->url.value());
    // Without an address there is nothing to open outside, so the button goes.
    p.unsupported->primaryButton()->setVisible(!page->url.value().isEmpty());
    p.body->setCurrentWidget(p.unsupported);
  } else {
    p.body->setCurrentWidget(p.dock);
    if (QWidget* holder = views_.value(page->id())) pages_->setCurrentWidget(holder);
  }
  showFlags();
}

// Connects the toolbar to the page that is now active. All connections to a page have pageLinks_
// as their receiver, so deleting it drops those of the previous page at once. That has to happen
// before bound_ is replaced: bound_ keeps the page alive that the raw pointer in the handlers
// refers to.
void BrowserScreen::bindPage(const std::shared_ptr<WebPage>& page) {
  delete pageLinks_;
  pageLinks_ = new QObject(this);
  bound_ = page;
  Parts& p = *parts_;
  p.suggestionsWanted = false;
  showSuggestions(QString());
  if (!page) return;
  WebPage* raw = page.get();
  // One handler serves four signals and sets the buttons and the progress line together. Signals
  // come only with later changes, so it is also called once by hand below.
  const auto history = [this, raw] {
    parts_->back->setEnabled(raw->canGoBack.value());
    parts_->forward->setEnabled(raw->canGoForward.value());
    const bool loading = raw->loading.value();
    parts_->reload->setIcon(loading ? VoIcon(VoGlyph::close) : browserIcon(BrowserIcon::reload));
    parts_->reload->setTip(say(this, loading ? stop : reload));
    parts_->progress->show(loading, raw->progress.value());
  };
  for (const NotifierSignals* n : std::initializer_list<const NotifierSignals*>{&raw->canGoBack, &raw->canGoForward,
                                                                                &raw->loading, &raw->progress}) {
    connect(n, &NotifierSignals::changed, pageLinks_, history);
  }
  connect(&raw->url, &NotifierSignals::changed, pageLinks_, [this] { syncAddress(); });
  history();
  // A fresh field for each tab: the page's address, whatever was typed in another.
  p.address->setText(raw->url.value());
  // The text was set directly above because this call leaves a focused field alone, and would keep
  // what was typed for the previous tab. It is still needed for the star.
  syncAddress();
  // applyTheme reaches only the pages open when the theme changes, so a page learns the current
  // theme when it is bound.
  raw->setAppDark(Vo::of(this).colors.isDark());
  // A page without an address has nothing to show yet, so the address field takes the keyboard.
  // The zero timer waits until the running tab change has finished, and is dropped if the screen
  // is destroyed first.
  if (raw->url.value().isEmpty()) QTimer::singleShot(0, this, [this] { focusAddress(); });
}

// Applies the model's flags together with the window's width and the bound page. It sets the full
// state on each call, so it can run after a tab change, a flag change or a resize alike.
void BrowserScreen::showFlags() {
  Parts& p = *parts_;
  const BrowserScreenFlags& flags = model_->flags().value();
  const bool hasPage = bool(bound_);
  const bool narrow = compact();
  p.bookmarks->setVisible(!narrow);
  p.history->setVisible(!narrow);
  p.responsive->setVisible(!narrow);
  p.responsive->setActive(flags.responsive);
  p.find->setActive(flags.findOpen);
  const bool findShown = hasPage && flags.findOpen;
  // Runs only when the bar goes from shown to hidden, so it has to stand before setVisible. It
  // ends the search on the page when its bar closes.
  if (p.findBar->isVisible() && !findShown && bound_ && bound_->engine()) bound_->engine()->clearFind();
  p.findBar->setVisible(findShown);
  // The focus is moved only if the field does not have it already and the screen is in sight. The
  // editor is the timer's context, so the call lapses if the editor is destroyed.
  if (findShown && !p.findField->editor()->hasFocus() && isVisible()) {
    QTimer::singleShot(0, p.findField->editor(), [field = p.findField] { field->editor()->setFocus(); });
  }
  const bool preview = hasPage && flags.responsive && host_->supported();
  p.responsiveBar->setVisible(preview);
  p.presets->setValue(flags.preset);
  const QSizeF size = previewSize(flags);
  p.sizeText->setText(previewSizeText(size));
  // The size is readable text for the fixed presets and two input fields for the custom one;
  // exactly one of the two shows.
  p.sizeText->setVisible(flags.preset != DevicePreset::custom);
  p.custom->setVisible(flags.preset == DevicePreset::custom);
  p.rotate->setActive(flags.rotated);
  p.mobileUa->setActive(flags.mobileUa);
  // The one page stack moves into the frame and back; its views are never made again.
  if (preview && !p.frame->isVisibleTo(p.area)) {
    // isVisibleTo asks whether the frame would show if the area did, so the move also happens
    // correctly while the whole screen is hidden. The condition makes it happen once per switch
    // and not on each call.
    p.area->layout()->removeWidget(pages_);
    p.frame->hold(pages_);
    p.frame->show();
  } else if (!preview && p.frame->isVisibleTo(p.area)) {
    // The way back runs in reverse: the frame lets go of the stack before it is hidden.
    // Reparenting hides a widget in Qt, hence the final show(). Index 0 restores the stack's place
    // before the frame.
    p.frame->take();
    p.frame->hide();
    pages_->setParent(p.area);
    static_cast<QVBoxLayout*>(p.area->layout())->insertWidget(0, pages_);
    pages_->show();
  }
  p.frame->setPreviewSize(size);
  showDevTools();
}

// Docks the tools or removes them, by the flag, the page, the host's support and the width. It is
// called from showFlags and on changed preferences, because the dock side is stored there.
void BrowserScreen::showDevTools() {
  Parts& p = *parts_;
  const BrowserScreenFlags& flags = model_->flags().value();
  p.devTools->setActive(flags.devToolsOpen);
  // The flag outlives a narrow window: the tools come back when it is wide again.
  const bool docked = bound_ && host_->supported() && flags.devToolsOpen && !compact();
  if (!docked) {
    if (p.tools) {
      // The dock area gives up the tools before they are deleted. The deletion is deferred because
      // the callback handed to the tools below clears the flag and can lead back here while their
      // own code is still running. The cleared pointer makes the next opening build new ones.
      p.dock->setTools(nullptr);
      p.tools->deleteLater();
      p.tools = nullptr;
    }
    return;
  }
  if (!p.tools) {
    p.tools = new BrowserDevTools(
        bound_, *prefs_, BrowserDevTools::Options{false, flags.devTool, [this] { model_->setDevToolsOpen(false); }},
        p.dock);
  } else {
    // Existing tools are pointed at the new page instead of being rebuilt, so a tab change keeps
    // the widget.
    p.tools->setPage(bound_);
    p.tools->request(flags.devTool);
  }
  p.dock->setDock(prefs_->state().value().dock, flags.splits);
  p.dock->setTools(p.tools);
}

// Carries out what the model cannot do itself, having no widgets. Focus waits for the next turn of
// the event loop, when the key or click that asked for it has been handled; other values need
// nothing.
void BrowserScreen::runThen(BrowserScreenModel::Then then) {
  if (then == BrowserScreenModel::Then::focusAddress) {
    QTimer::singleShot(0, this, [this] { focusAddress(); });
  } else if (then == BrowserScreenModel::Then::openToolsSheet) {
    openToolsSheet();
  }
}

// The narrow window's counterpart to the docked tools. The builder captures copies of what it
// needs, among them a shared pointer that keeps the page alive should its tab be closed while the
// sheet is open.
void BrowserScreen::openToolsSheet() {
  const std::shared_ptr<WebPage> page = bound_;
  if (!page || !window()) return;
  const int height = toolsSheetHeight(window()->height());
  const std::optional<DevTool> tool = model_->flags().value().devTool;
  BrowserPrefs* prefs = prefs_.get();
  // The screen does not wait for the sheet.
  ignoringFailure([](QWidget* context, VoRouteBuilder builder) -> QCoro::Task<void> {
    QCoro::Task<std::optional<bool>> showing =
        showVoSheet<bool>(context, std::move(builder), {.side = VoSheetSide::bottom});
    co_await std::move(showing);
  }(this, [page, prefs, tool, height](VoModalRoute& route) {
                    auto* tools = new BrowserDevTools(page, *prefs, BrowserDevTools::Options{true, tool, {}}, &route);
                    tools->setObjectName(QStringLiteral("browser-devtools-sheet"));
                    tools->setFixedHeight(height);
                    return tools;
                  }));
}

void BrowserScreen::showSuggestions(const QString& text) {
  Parts& p = *parts_;
  // takeAt hands over the layout item but does not delete it or its widget, so both are deleted
  // here.
  while (QLayoutItem* item = p.suggestionRows->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const bool focused = p.address->editor()->hasFocus();
  // Suggestions belong to a focused field: without the focus the list is empty, whatever the text.
  // That is how FocusOut closes it. A narrow window asks for 4 entries, a wide one for 6.
  const QList<HistoryEntry> found = focused ? prefs_->suggest(text, compact() ? 4 : 6) : QList<HistoryEntry>{};
  for (const HistoryEntry& entry : found) {
    auto* row = new SuggestionRow(
        entry, [this, url = entry.url] { go(url); }, p.suggestions);
    row->setObjectName(QStringLiteral("browser-suggestion"));
    p.suggestionRows->addWidget(row);
  }
  // The extra pixel is for the line under the list. Three entries take three row heights plus 1.
  p.suggestions->setFixedHeight(found.isEmpty() ? 0 : int(found.size()) * browser::kSuggestionHeight + 1);
  p.suggestions->setVisible(!found.isEmpty());
}

// Opens the text in the bound page and hands the keyboard to that page. Clearing the focus sends
// FocusOut through eventFilter, which closes the suggestions and lets the field show the page's
// address again.
void BrowserScreen::go(const QString& text) {
  if (!bound_) return;
  bound_->open(text);
  showSuggestions(QString());
  parts_->address->editor()->clearFocus();
  if (QWidget* holder = views_.value(bound_->id())) holder->setFocus();
  syncAddress();
}

void BrowserScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;  // a window restored keeps the focus Qt gives back
  // Opened from the palette, the screen comes after the palette handed the keyboard back to the
  // view that opened it, and that view may stay in sight (the rail) or go (the shell then holds
  // it): either way the browser is what the user asked for.
  QTimer::singleShot(0, this, [this] { takeKeyboard(); });
}

void BrowserScreen::takeKeyboard() {
  QWidget* focus = QApplication::focusWidget();
  // This runs a turn after the show event, so the screen may be hidden again by now. A focus
  // already inside the screen is left where it is.
  if (!isVisible() || (focus && isAncestorOf(focus)) || !bound_) return;
  if (bound_->url.value().isEmpty()) {
    focusAddress();
  } else if (QWidget* holder = views_.value(bound_->id())) {
    // The holder passes the focus on to the page's view through its focus proxy.
    holder->setFocus(Qt::OtherFocusReason);
  }
}

void BrowserScreen::focusAddress() {
  QWidget* editor = parts_->address->editor();
  editor->setFocus(Qt::ShortcutFocusReason);
  if (auto* line = qobject_cast<QLineEdit*>(editor)) line->selectAll();
}

// Copies the page's address into the field, except while the user is typing there. FocusOut calls
// this too, so text that was typed and abandoned gives way to the real address. The star follows
// the page's address, not the field's text.
void BrowserScreen::syncAddress() {
  Parts& p = *parts_;
  if (!bound_) return;
  const QString url = bound_->url.value();
  if (!p.address->editor()->hasFocus() && p.address->text() != url) p.address->setText(url);
  p.star->setVisible(!url.isEmpty());
  const bool marked = prefs_->state().value().isBookmarked(url);
  p.star->setIcon(browserIcon(marked ? BrowserIcon::starFilled : BrowserIcon::star));
  p.star->setActive(marked);
  p.star->setTip(say(this, marked ? removeBookmark : addBookmark));
}

void BrowserScreen::applyTheme() {
  const bool dark = Vo::of(this).colors.isDark();
  // Background tabs are told as well, so they already fit the theme when they are selected.
  for (const std::shared_ptr<WebPage>& page : tabs_->state().value().pages) ignoringFailure(page->setAppDark(dark));
}

// Installed on the application, this sees the events of widgets all over the program and has to
// return false for whatever is not its own. The focus events of the address field are only
// observed; a key press is consumed when it matches a browser action.
bool BrowserScreen::eventFilter(QObject* watched, QEvent* event) {
  Parts& p = *parts_;
  // The address field's focus changes; its keys still run the browser's actions below.
  if (watched == p.address->editor() && event->type() == QEvent::FocusIn) {
    // Selecting at once would be undone by the mouse press that gave the focus, since it places
    // the cursor afterwards. The timer selects once that press is done.
    if (auto* line = qobject_cast<QLineEdit*>(p.address->editor()))
      QTimer::singleShot(0, line, [line] { line->selectAll(); });
    return false;
  }
  if (watched == p.address->editor() && event->type() == QEvent::FocusOut) {
    syncAddress();
    showSuggestions(QString());
    return false;
  }
  if (event->type() != QEvent::KeyPress || !isVisible()) return false;
  auto* target = qobject_cast<QWidget*>(watched);
  // An unhandled press travels up through the parent widgets and passes this filter at each of
  // them. Accepting it only at the focus widget runs an action once, and the ancestor test leaves
  // keys outside this screen alone.
  if (!target || target != QApplication::focusWidget() || !isAncestorOf(target)) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const std::shared_ptr<KeymapState> keymap = ProviderScope::of(this).read(keymapProvider);
  // Built at the first key press that gets this far and reused afterwards. An action missing from
  // this list cannot be triggered from the keyboard here.
  static const std::vector<std::pair<AppAction, AppAction>> table = [] {
    std::vector<std::pair<AppAction, AppAction>> out;
    for (AppAction a :
         {AppAction::browserNewTab, AppAction::browserCloseTab, AppAction::browserNextTab, AppAction::browserPrevTab,
          AppAction::browserAddress, AppAction::browserReload, AppAction::browserBack, AppAction::browserForward,
          AppAction::browserFind, AppAction::browserBookmark, AppAction::browserResponsive, AppAction::browserDevTools,
          AppAction::browserPick})
      out.emplace_back(a, a);
    return out;
  }();
  // The first activator that matches wins. Returning true keeps the key from the focused field or
  // page, so a shortcut does not also type a character.
  for (const auto& [activator, action] : keymap->keymap().resolve(table, isApplePlatform(this))) {
    if (!activator.matches(*key)) continue;
    runThen(model_->run(action, compact()));
    return true;
  }
  return false;
}

void BrowserScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Crossing the compact width changes which buttons show and whether the tools may dock, so the
  // flags are applied again.
  showFlags();
}

void BrowserScreen::openBookmarks(QWidget* anchor) {
  const QList<Bookmark> marks = prefs_->state().value().bookmarks;
  if (marks.isEmpty()) {
    VoToasts::show(this, say(this, noBookmarks));
    return;
  }
  VoMenuEntries<QString> items;
  for (const Bookmark& mark : marks) {
    items.push_back(VoMenuItem<QString>{mark.url, menuLabel(mark.title, mark.url), browserIcon(BrowserIcon::star),
                                        std::nullopt, false, mark.url, std::nullopt});
  }
  // The menu may outlive the screen, so the guard goes into the coroutine and is asked before the
  // screen pointer is used.
  const LifetimeGuard guard = life_.guard();
  // What the coroutine needs is passed as parameters, which are copied into its frame. Captures
  // would live in the lambda object, a temporary that is gone at the end of this statement while
  // the menu is still open.
  [](BrowserScreen* screen, LifetimeGuard guard, VoMenuEntries<QString> entries, QPoint at) -> QCoro::Task<void> {
    QCoro::Task<std::optional<QString>> showing = showVoMenu(screen, std::move(entries), at);
    const std::optional<QString> chosen = co_await std::move(showing);
    if (guard.gone() || !chosen) co_return;
    // The active tab is asked for after the choice, so the address opens in the tab that is active
    // then, and nowhere if none is left.
    if (auto page = screen->tabs_->state().value().active()) page->open(*chosen);
  }(this, guard, std::move(items), anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void BrowserScreen::openHistory(QWidget* anchor) {
  const QList<HistoryEntry> entries = prefs_->state().value().history;
  if (entries.isEmpty()) {
    VoToasts::show(this, say(this, noHistory));
    return;
  }
  VoMenuEntries<QString> items;
  // The menu takes the first 25 entries of the history at most: of 30 it lists 25, of 10 all 10.
  for (qsizetype i = 0; i < std::min<qsizetype>(25, entries.size()); ++i) {
    const HistoryEntry& e = entries[i];
    items.push_back(VoMenuItem<QString>{e.url, menuLabel(e.title, e.url), browserIcon(BrowserIcon::history),
                                        std::nullopt, false, e.url, std::nullopt});
  }
  items.push_back(std::nullopt);
  // The other values in this menu are addresses. The leading null character sets this one apart,
  // so that an entry whose address is the plain word "clear" is still opened and does not wipe the
  // history.
  const QString clear = QChar(0) + QStringLiteral("clear");
  items.push_back(VoMenuItem<QString>{clear, say(this, clearHistory), browserIcon(BrowserIcon::bin), std::nullopt, true,
                                      std::nullopt, std::nullopt});
  const LifetimeGuard guard = life_.guard();
  [](BrowserScreen* screen, LifetimeGuard guard, VoMenuEntries<QString> entries, QPoint at,
     QString clear) -> QCoro::Task<void> {
    QCoro::Task<std::optional<QString>> showing = showVoMenu(screen, std::move(entries), at);
    const std::optional<QString> chosen = co_await std::move(showing);
    if (guard.gone() || !chosen) co_return;
    if (*chosen == clear) {
      screen->prefs_->clearHistory();
    } else if (auto page = screen->tabs_->state().value().active()) {
      page->open(*chosen);
    }
  }(this, guard, std::move(items), anchor->mapToGlobal(QPoint(0, anchor->height())), clear);
}

// The menu works on the page it was opened for. The coroutine holds that page by shared pointer,
// so a tab change while the menu is open does not redirect the choice to another page. Labels,
// ticks and the marked scheme show the state at opening.
void BrowserScreen::openMenu(QWidget* anchor) {
  const std::shared_ptr<WebPage> page = bound_;
  if (!page) return;
  const bool marked = prefs_->state().value().isBookmarked(page->url.value());
  const WebColorScheme scheme = page->colorScheme.value();
  const bool responsiveOn = model_->flags().value().responsive;
  const QString appearance = say(this, pageAppearance);
  const auto item = [](const QString& value, const QString& label, const VoIcon& icon,
                       std::optional<QString> detail = std::nullopt, bool danger = false) {
    // Returns an optional so that items and the empty entries between their groups fit in one
    // initialiser list.
    return std::optional<VoMenuItem<QString>>(
        VoMenuItem<QString>{value, label, icon, std::nullopt, danger, std::move(detail), std::nullopt});
  };
  const auto radio = [scheme](WebColorScheme s) {
    return browserIcon(s == scheme ? BrowserIcon::radioOn : BrowserIcon::radioOff);
  };
  VoMenuEntries<QString> items{
      item(QStringLiteral("new"), say(this, newTab), VoGlyph::plus),
      item(QStringLiteral("bookmark"), say(this, marked ? removeBookmark : addBookmark),
           browserIcon(marked ? BrowserIcon::starFilled : BrowserIcon::star)),
      item(QStringLiteral("copy"), say(this, copyAddress), browserIcon(BrowserIcon::link)),
      item(QStringLiteral("external"), say(this, openExternal), browserIcon(BrowserIcon::external)),
      std::nullopt,
      item(QStringLiteral("scheme_auto"), say(this, schemeAuto), radio(WebColorScheme::automatic), appearance),
      item(QStringLiteral("scheme_light"), say(this, schemeLight), radio(WebColorScheme::light), appearance),
      item(QStringLiteral("scheme_dark"), say(this, schemeDark), radio(WebColorScheme::dark), appearance),
      std::nullopt,
      item(QStringLiteral("responsive"), say(this, responsive),
           browserIcon(responsiveOn ? BrowserIcon::boxOn : BrowserIcon::boxOff)),
      item(QStringLiteral("zoom_in"), say(this, zoomIn), browserIcon(BrowserIcon::zoomIn)),
      item(QStringLiteral("zoom_out"), say(this, zoomOut), browserIcon(BrowserIcon::zoomOut)),
      item(QStringLiteral("zoom_reset"), say(this, zoomReset), browserIcon(BrowserIcon::textSize)),
      std::nullopt,
      item(QStringLiteral("cookies"), say(this, clearCookies), browserIcon(BrowserIcon::cookie)),
      item(QStringLiteral("cache"), say(this, clearCache), browserIcon(BrowserIcon::brush)),
      item(QStringLiteral("history"), say(this, clearHistory), browserIcon(BrowserIcon::historyOff)),
      std::nullopt,
      item(QStringLiteral("close"), say(this, closeTab), VoGlyph::close, std::nullopt, true),
  };
  const LifetimeGuard guard = life_.guard();
  [](BrowserScreen* screen, LifetimeGuard guard, std::shared_ptr<WebPage> page, VoMenuEntries<QString> entries,
     QPoint at) -> QCoro::Task<void> {
    QCoro::Task<std::optional<QString>> showing = showVoMenu(screen, std::move(entries), at);
    const std::optional<QString> chosen = co_await std::move(showing);
    if (guard.gone() || !chosen) co_return;
    // Asked for after the wait, because the page may have gained or lost its engine while the menu
    // was open. The branches that use it check for null.
    WebPageEngine* engine = page->engine();
    const QString& v = *chosen;
    if (v == QLatin1String("new")) {
      screen->tabs_->newTab();
    } else if (v == QLatin1String("bookmark")) {
      // Toggles by the page's address at this moment, not the one it had when the menu opened.
      screen->prefs_->toggleBookmark(page->url.value(), page->displayTitle());
    } else if (v == QLatin1String("copy")) {
      QApplication::clipboard()->setText(page->url.value());
      VoToasts::show(screen, say(screen, addressCopied));
    } else if (v == QLatin1String("external")) {
      const QUrl url(page->url.value(), QUrl::StrictMode);
      if (url.isValid()) QDesktopServices::openUrl(url);
    } else if (v.startsWith(QLatin1String("scheme_"))) {
      // "scheme_auto" is not tested by name: what is neither light nor dark becomes automatic.
      const WebColorScheme s = v == QLatin1String("scheme_light")  ? WebColorScheme::light
                               : v == QLatin1String("scheme_dark") ? WebColorScheme::dark
                                                                   : WebColorScheme::automatic;
      ignoringFailure(page->setColorScheme(s));
    } else if (v == QLatin1String("responsive")) {
      ignoringFailure(screen->model_->setResponsive(!screen->model_->flags().value().responsive));
    } else if (v.startsWith(QLatin1String("zoom_"))) {
      // The factors for in and out are reciprocals, 1.1 and about 0.909, so their product is 1.
      // "zoom_reset" is the remaining case and passes 0, which is no scale factor.
      const double factor = v == QLatin1String("zoom_in") ? 1.1 : v == QLatin1String("zoom_out") ? 1 / 1.1 : 0;
      if (engine) ignoringFailure(engine->zoomBy(factor));
    } else if (v == QLatin1String("cookies")) {
      if (engine) engine->clearCookies(page->url.value());
      // The reload lets the page start over without its cookies. It runs even when there was no
      // engine to clear them, as it does for the cache below.
      page->reload();
    } else if (v == QLatin1String("cache")) {
      if (engine) engine->clearCache();
      page->reload();
    } else if (v == QLatin1String("history")) {
      screen->prefs_->clearHistory();
    } else if (v == QLatin1String("close")) {
      // Closes by the id of the page the menu belongs to, which need not be the active tab any
      // more.
      screen->tabs_->close(page->id());
    }
  }(this, guard, page, std::move(items), anchor->mapToGlobal(QPoint(0, anchor->height())));
}

}  // namespace quorindal
