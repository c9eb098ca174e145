/*
 * Turns browser actions into edits of the screen's flags and calls on the tabs, the bookmarks and
 * the active page. run() looks up the active page once, acts, and returns what the screen must do
 * afterwards, since nothing here touches a widget. Flag edits go through change(), which replaces
 * the whole value in flags_. The user agent lives in two places, the mobileUa flag and the page's
 * engine, so the two coroutines at the end update both before they reload the page.
 */
#include "ui/screens/browser/browser_screen_model.h"

#include "core/ignoring_failure.h"
#include "ui/app/browser_prefs.h"
#include "web/browser_tabs.h"

#include <cmath>

namespace quorindal {
namespace {

std::optional<double> sizeOf(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  // NaN needs the finite test, because it would slip through both range comparisons. Exponents
  // parse too: "1e3" gives 1000.
  if (!ok || !std::isfinite(value) || value < 1 || value > 10000) return std::nullopt;
  return value;
}

}  // namespace

QSizeF previewSize(const BrowserScreenFlags& flags) {
  QSizeF size;
  switch (flags.preset) {
    case DevicePreset::phone:
      size = {390, 844};
      break;
    case DevicePreset::tablet:
      size = {820, 1180};
      break;
    case DevicePreset::laptop:
      size = {1366, 768};
      break;
    case DevicePreset::custom: {
      const std::optional<double> width = sizeOf(flags.customWidth);
      const std::optional<double> height = sizeOf(flags.customHeight);
      // Each side falls back by itself: "abc" by "600" gives 1024 × 600.
      size = QSizeF(width.value_or(1024), height.value_or(768));
      break;
    }
  }
  // Applies to the fixed presets and the custom size alike: a rotated phone is 844 × 390.
  return flags.rotated ? size.transposed() : size;
}

QString previewSizeText(QSizeF size) {
  return QStringLiteral("%1 \u00d7 %2").arg(qRound(size.width())).arg(qRound(size.height()));
}

QString mobileUserAgent() {
  return QStringLiteral(
      "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
      "Version/17.0 Mobile/15E148 Safari/604.1");
}

BrowserScreenModel::BrowserScreenModel(BrowserTabs& tabs, BrowserPrefs& prefs) : tabs_(tabs), prefs_(prefs) {}

// Edits a copy and sets it once, so an edit of several fields reaches flags_ as one new value. The
// edit runs before this returns, which lets callers capture their arguments by reference.
void BrowserScreenModel::change(const std::function<void(BrowserScreenFlags&)>& edit) {
  BrowserScreenFlags next = flags_.value();
  edit(next);
  flags_.set(std::move(next));
}

BrowserScreenModel::Then BrowserScreenModel::run(AppAction action, bool compact) {
  // The shared pointer keeps the page alive to the end of the action, even if closing its tab lets
  // go of it.
  const std::shared_ptr<WebPage> page = tabs_.state().value().active();
  switch (action) {
    case AppAction::browserNewTab:
      tabs_.newTab();
      return Then::focusAddress;
    case AppAction::browserCloseTab:
      if (page) tabs_.close(page->id());
      break;
    case AppAction::browserNextTab:
      tabs_.selectNext(1);
      break;
    case AppAction::browserPrevTab:
      tabs_.selectNext(-1);
      break;
    case AppAction::browserAddress:
      return page ? Then::focusAddress : Then::nothing;
    case AppAction::browserReload:
      if (page) page->reload();
      break;
    case AppAction::browserBack:
      if (page) page->goBack();
      break;
    case AppAction::browserForward:
      if (page) page->goForward();
      break;
    case AppAction::browserFind:
      setFindOpen(!flags_.value().findOpen);
      break;
    case AppAction::browserBookmark:
      if (page) prefs_.toggleBookmark(page->url.value(), page->displayTitle());
      break;
    case AppAction::browserResponsive:
      ignoringFailure(setResponsive(!flags_.value().responsive));
      break;
    case AppAction::browserDevTools:
      return toggleDevTools(compact);
    case AppAction::browserPick: {
      // Picking needs the inspector in view, so the tools are opened first. A narrow window still
      // gets the request for the sheet, as the result is kept until picking has started.
      const Then then = toggleDevTools(compact, DevTool::inspector);
      if (page) ignoringFailure(page->startPicking());
      return then;
    }
    default:
      break;
  }
  return Then::nothing;
}

// Does nothing without an active tab. In a narrow window it records the tool, or none, and leaves
// devToolsOpen alone. In a wide one a named tool opens the dock and never closes it, while a call
// without a tool flips the dock and keeps the last tool.
BrowserScreenModel::Then BrowserScreenModel::toggleDevTools(bool compact, std::optional<DevTool> tool) {
  if (!tabs_.state().value().active()) return Then::nothing;
  if (compact) {
    change([tool](BrowserScreenFlags& f) { f.devTool = tool; });
    return Then::openToolsSheet;
  }
  change([tool](BrowserScreenFlags& f) {
    if (tool) {
      f.devTool = tool;
      f.devToolsOpen = true;
    } else {
      f.devToolsOpen = !f.devToolsOpen;
    }
  });
  return Then::nothing;
}

void BrowserScreenModel::setDevToolsOpen(bool open) {
  change([open](BrowserScreenFlags& f) { f.devToolsOpen = open; });
}

void BrowserScreenModel::dragHandle(DevToolsDock dock, double delta, int extent) {
  change([&](BrowserScreenFlags& f) { f.splits = draggedSplits(f.splits, dock, delta, extent); });
}

void BrowserScreenModel::setFindOpen(bool open) {
  change([open](BrowserScreenFlags& f) { f.findOpen = open; });
}

// Switching the preview off while the mobile agent is on also gives up that agent and reloads the
// active page; in the other cases just the responsive flag changes.
QCoro::Task<void> BrowserScreenModel::setResponsive(bool on) {
  const bool leavingAgent = !on && flags_.value().mobileUa;
  change([on](BrowserScreenFlags& f) { f.responsive = on; });
  const std::shared_ptr<WebPage> page = tabs_.state().value().active();
  if (!page || !leavingAgent) co_return;
  change([](BrowserScreenFlags& f) { f.mobileUa = false; });
  if (page->engine()) page->engine()->setUserAgent(std::nullopt);
  page->reload();
}

// Records the choice even when there is no page to apply it to. The agent goes to the engine
// before the reload, so that the page is requested again under the new one; nullopt removes the
// override.
QCoro::Task<void> BrowserScreenModel::setMobileUa(bool on, std::shared_ptr<WebPage> page) {
  change([on](BrowserScreenFlags& f) { f.mobileUa = on; });
  if (!page) co_return;
  if (page->engine()) page->engine()->setUserAgent(on ? std::optional<QString>(mobileUserAgent()) : std::nullopt);
  page->reload();
}

void BrowserScreenModel::setPreset(DevicePreset preset) {
  change([preset](BrowserScreenFlags& f) { f.preset = preset; });
}

void BrowserScreenModel::rotate() {
  change([](BrowserScreenFlags& f) { f.rotated = !f.rotated; });
}

// Keeps the texts as typed, half-finished or invalid ones included; previewSize judges them when
// it needs numbers.
void BrowserScreenModel::setCustomSize(const QString& width, const QString& height) {
  change([&](BrowserScreenFlags& f) {
    f.customWidth = width;
    f.customHeight = height;
  });
}

}  // namespace quorindal
