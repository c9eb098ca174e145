#pragma once

// The browser screen's own choices (find bar, responsive preview) and its keyboard actions,
// without a window. None of it is stored: showing the browser again starts afresh.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "ui/app/app_action.h"
#include "ui/screens/browser/browser_devtools_model.h"
#include "ui/screens/browser/browser_dock_layout.h"

#include <QCoroTask>
#include <QSizeF>
#include <QString>

#include <memory>

namespace quorindal {

class BrowserPrefs;
class BrowserTabs;
class WebPage;

enum class DevicePreset { phone, tablet, laptop, custom };

struct BrowserScreenFlags {
  bool findOpen = false;
  bool responsive = false;
  DevicePreset preset = DevicePreset::phone;
  bool rotated = false;
  bool mobileUa = false;
  QString customWidth = QStringLiteral("1024");
  QString customHeight = QStringLiteral("768");
  bool devToolsOpen = false;       // docked beside the page (wide windows only)
  std::optional<DevTool> devTool;  // the tool last asked for by an action
  BrowserDockSplits splits;
  bool operator==(const BrowserScreenFlags&) const = default;
};

// The preview's width and height in logical pixels, turned when rotated. A custom text that is
// no number, or no size between 1 and 10,000, gives 1024 × 768.
QSizeF previewSize(const BrowserScreenFlags& flags);
// "390 × 844".
QString previewSizeText(QSizeF size);
QString mobileUserAgent();

class BrowserScreenModel {
 public:
  BrowserScreenModel(BrowserTabs& tabs, BrowserPrefs& prefs);
  ~BrowserScreenModel() { life_.end(); }

  const Notifier<BrowserScreenFlags>& flags() const { return flags_; }

  // What the screen does after an action besides its effect on the state.
  enum class Then { nothing, focusAddress, openToolsSheet };
  Then run(AppAction action, bool compact = false);
  // Docks, undocks or switches the tools; a narrow window shows them in a sheet instead.
  Then toggleDevTools(bool compact, std::optional<DevTool> tool = std::nullopt);
  void setDevToolsOpen(bool open);
  // The handle between the page and the docked tools moved.
  void dragHandle(DevToolsDock dock, double delta, int extent);

  void setFindOpen(bool open);
  QCoro::Task<void> setResponsive(bool on);
  QCoro::Task<void> setMobileUa(bool on, std::shared_ptr<WebPage> page);
  void setPreset(DevicePreset preset);
  void rotate();
  void setCustomSize(const QString& width, const QString& height);

 private:
  void change(const std::function<void(BrowserScreenFlags&)>& edit);

  BrowserTabs& tabs_;
  BrowserPrefs& prefs_;
  Notifier<BrowserScreenFlags> flags_;
  Lifetime life_;
};

}  // namespace quorindal
