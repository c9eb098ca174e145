#pragma once

// The console tool without a window: which of the page's entries it lists, how each level is
// marked, and the commands typed, browsed with the arrow keys. The entries belong to the page.

#include "web/web_page_engine.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorindal {

class WebPage;

enum class ConsoleFilter { all, errors, warnings, info };

// Commands and results show only under `all`.
bool consoleFilterShows(ConsoleFilter filter, ConsoleLevel level);
// The entries that pass the level filter and hold `text` (any case), in the page's order.
QList<ConsoleEntry> consoleShown(const QList<ConsoleEntry>& entries, ConsoleFilter filter, const QString& text);
int consoleCount(const QList<ConsoleEntry>& entries, ConsoleLevel level);
// "✕ ", "! ", "> ", "< " or two blanks.
QString consolePrefix(ConsoleLevel level);

inline constexpr int kConsoleHistoryLimit = 100;

// The commands run, oldest first, each once; browsing starts from the newest.
class ConsoleHistory {
 public:
  // The trimmed command to run, recorded as the newest; none for blanks.
  std::optional<QString> submit(const QString& text);
  // The text the input shows after Up or Down; none when the key is not the history's (an
  // empty history, or Down while not browsing). Down past the newest gives the empty text.
  std::optional<QString> up();
  std::optional<QString> down();

  const QStringList& texts() const { return texts_; }
  int position() const { return position_; }

 private:
  QStringList texts_;
  int position_ = -1;
};

// What the console view holds while shown: its filters and history, over one page.
class ConsoleModel {
 public:
  explicit ConsoleModel(std::shared_ptr<WebPage> page) : page_(std::move(page)) {}

  void setPage(std::shared_ptr<WebPage> page) { page_ = std::move(page); }
  WebPage* page() const { return page_.get(); }
  ConsoleFilter filter = ConsoleFilter::all;
  QString text;
  ConsoleHistory history;

  QList<ConsoleEntry> shown() const;
  // Runs the command in the page (without waiting); false for blanks.
  bool submit(const QString& command);

 private:
  std::shared_ptr<WebPage> page_;
};

}  // namespace quorindal
