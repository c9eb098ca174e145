#pragma once

// What the browser remembers on this device: the developer tools' dock, bookmarks, the visit
// history (newest first, at most 500) and the tabs that were open, as JSON texts in LocalPrefs.
// Read once when first used; each change writes its key back; saved tabs are reopened once per
// run. Addresses are stored without the user name and password they may carry.

#include "core/clock.h"
#include "core/lifetime.h"
#include "core/notifier.h"
#include "web/browser_tabs.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorindal {

class LocalPrefs;

enum class DevToolsDock { bottom, right, left };

struct Bookmark {
  QString url;
  QString title;
  bool operator==(const Bookmark&) const = default;
};

struct HistoryEntry {
  QString url;
  QString title;
  QDateTime at;
  bool operator==(const HistoryEntry&) const = default;
};

struct BrowserPrefsState {
  DevToolsDock dock = DevToolsDock::bottom;
  QList<Bookmark> bookmarks;
  QList<HistoryEntry> history;
  QStringList savedTabs;
  int savedActive = 0;
  bool loaded = false;

  bool isBookmarked(const QString& url) const;
  bool operator==(const BrowserPrefsState&) const = default;
};

inline constexpr int kBrowserHistoryLimit = 500;

// The address without its user name and password, which must never be stored in clear.
QString withoutCredentials(const QString& url);

class BrowserPrefs final : public BrowserTabsMemory {
 public:
  BrowserPrefs(LocalPrefs& prefs, Clock& clock);
  ~BrowserPrefs() override;
  BrowserPrefs(const BrowserPrefs&) = delete;
  BrowserPrefs& operator=(const BrowserPrefs&) = delete;

  const Notifier<BrowserPrefsState>& state() const { return state_; }

  void toggleBookmark(const QString& url, const QString& title);
  void recordVisit(const QString& url, const QString& title) override;
  void retitle(const QString& url, const QString& title) override;
  void clearHistory();
  void setDock(DevToolsDock dock);
  QList<HistoryEntry> suggest(const QString& text, int limit) const;
  void rememberTabs(const BrowserTabsState& tabs) override;
  // Reopens the saved tabs once per run (after the first read); true when it opened any.
  QCoro::Task<bool> restoreTabs(BrowserTabs& tabs);
  void markRestored() { restored_ = true; }

 private:
  QCoro::Task<void> firstRead();
  void write(const QString& name, const QString& text);
  void writeHistory();
  void saveTabs(const QStringList& urls, int active);

  LocalPrefs& prefs_;
  Clock& clock_;
  Notifier<BrowserPrefsState> state_;
  Notifier<bool> readDone_{false};
  bool restored_ = false;
  ScheduledCallHandle pendingSave_;
  Lifetime life_;
};

}  // namespace quorindal
