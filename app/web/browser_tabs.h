#pragma once

// The open browser tabs, in strip order, and the active one. New pages are wired to what the
// browser remembers (history, saved tabs); a closed page is disposed a little later, so that
// whatever still shows it can let go first.

#include "core/clock.h"
#include "core/lifetime.h"
#include "core/notifier.h"
#include "web/web_page.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace quorindal {

struct BrowserTabsState {
  QList<std::shared_ptr<WebPage>> pages;
  std::optional<QString> activeId;

  std::shared_ptr<WebPage> active() const;
  bool operator==(const BrowserTabsState&) const = default;
};

// What the tabs tell the browser's memory (the browser preferences).
class BrowserTabsMemory {
 public:
  virtual ~BrowserTabsMemory() = default;
  virtual void recordVisit(const QString& url, const QString& title) = 0;
  virtual void retitle(const QString& url, const QString& title) = 0;
  virtual void rememberTabs(const BrowserTabsState& tabs) = 0;
};

class BrowserTabs {
 public:
  explicit BrowserTabs(Clock& clock = Clock::system());
  ~BrowserTabs();
  BrowserTabs(const BrowserTabs&) = delete;
  BrowserTabs& operator=(const BrowserTabs&) = delete;

  void setMemory(BrowserTabsMemory* memory) { memory_ = memory; }

  const Notifier<BrowserTabsState>& state() const { return state_; }

  std::shared_ptr<WebPage> newTab(bool select = true, const QString& url = {});
  void select(const QString& id);
  void selectNext(int step);
  void close(const QString& id);

 private:
  void publish(BrowserTabsState next);

  Clock& clock_;
  BrowserTabsMemory* memory_ = nullptr;
  Notifier<BrowserTabsState> state_;
  int counter_ = 0;
  QList<ScheduledCallHandle> disposals_;
  Lifetime life_;
};

}  // namespace quorindal
