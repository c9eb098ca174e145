#pragma once

// The browser: the tab strip, the toolbar of the active tab with its address field and
// suggestions, the find bar, the responsive bar, the progress line, and the page area holding
// every tab's view (only the active one shown; none is ever made again while its tab lives).
// Thin over BrowserTabs, BrowserPrefs and BrowserScreenModel.

#include "core/lifetime.h"
#include "ui/screens/browser/browser_screen_model.h"

#include <QHash>
#include <QWidget>

#include <memory>

class QStackedWidget;
class QVBoxLayout;

namespace quorindal {

class BrowserDevTools;
class BrowserPrefs;
class BrowserScreenModel;
class BrowserTabs;
class DeviceFrame;
class WebHost;
class WebPage;

class BrowserScreen : public QWidget {
  Q_OBJECT

 public:
  // Reads the state through the scope of `parent`.
  explicit BrowserScreen(QWidget* parent);
  ~BrowserScreen() override;

  BrowserScreenModel& model() { return *model_; }
  // The widget that holds the page views, whatever frames it.
  QStackedWidget* pageStack() const { return pages_; }
  // The docked developer tools, none while they are closed or the window is narrow.
  BrowserDevTools* dockedTools() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Parts;
  void build();
  void showTabs();
  void showActive();
  void showFlags();
  void showDevTools();
  void runThen(BrowserScreenModel::Then then);
  void openToolsSheet();
  void bindPage(const std::shared_ptr<WebPage>& page);
  void showSuggestions(const QString& text);
  void go(const QString& text);
  void focusAddress();
  // Into the address field of an empty tab, else into the page, unless the screen holds it already.
  void takeKeyboard();
  void syncAddress();
  void applyTheme();
  void openMenu(QWidget* anchor);
  void openHistory(QWidget* anchor);
  void openBookmarks(QWidget* anchor);
  bool compact() const;

  std::shared_ptr<BrowserTabs> tabs_;
  std::shared_ptr<BrowserPrefs> prefs_;
  std::shared_ptr<WebHost> host_;
  std::unique_ptr<BrowserScreenModel> model_;
  std::unique_ptr<Parts> parts_;
  QStackedWidget* pages_ = nullptr;
  QHash<QString, QWidget*> views_;
  std::shared_ptr<WebPage> bound_;
  QObject* pageLinks_ = nullptr;  // the connections to the bound page, dropped on a switch
  Lifetime life_;
};

}  // namespace quorindal
