#pragma once

// The developer tools beside the page or in a sheet: a header with the six tools, the page's
// appearance, where the tools dock and a close button, over the chosen tool's view.

#include "ui/screens/browser/browser_devtools_model.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace quorindal {

class BrowserPrefs;
class VoIconButton;
class VoTabs;
class WebPage;

class BrowserDevTools : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    bool compact = false;  // in the narrow window's sheet: no dock button
    std::optional<DevTool> tool;
    std::function<void()> onClose;  // none: no close button
  };
  BrowserDevTools(std::shared_ptr<WebPage> page, BrowserPrefs& prefs, Options options, QWidget* parent);
  ~BrowserDevTools() override;

  // The host built the frame again: another tab's page, or a tool asked for.
  void setPage(std::shared_ptr<WebPage> page);
  void request(std::optional<DevTool> tool);
  void choose(DevTool tool);

  DevTool shown() const { return choice_.shown(); }
  QWidget* view() const { return view_; }
  VoTabs* tabs() const { return tabs_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void showTool();
  void showScheme();
  void showDock();
  void schemeMenu();
  void dockMenu();

  std::shared_ptr<WebPage> page_;
  BrowserPrefs& prefs_;
  Options options_;
  DevToolChoice choice_;
  QWidget* header_ = nullptr;
  VoTabs* tabs_ = nullptr;
  VoIconButton* scheme_ = nullptr;
  VoIconButton* dock_ = nullptr;
  VoIconButton* close_ = nullptr;
  QWidget* view_ = nullptr;
  QObject* pageLinks_ = nullptr;
};

}  // namespace quorindal
