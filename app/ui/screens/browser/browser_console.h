#pragma once

// The Console tool: the page's messages and the commands typed here, filtered by level and by
// text, and an input line that runs JavaScript in the page. Thin over ConsoleModel.

#include "ui/screens/browser/browser_console_model.h"

#include <QWidget>

#include <memory>

namespace quorindal {

class BrowserRowList;
class DevToolsToolBar;
class VoButton;
class VoIconButton;
class VoSegmentedBase;
class VoText;
class VoTextField;

class BrowserConsoleView : public QWidget {
  Q_OBJECT

 public:
  BrowserConsoleView(std::shared_ptr<WebPage> page, QWidget* parent);
  ~BrowserConsoleView() override;

  void setPage(std::shared_ptr<WebPage> page);
  ConsoleModel& model() { return model_; }
  VoTextField* input() const { return input_; }
  BrowserRowList* list() const { return list_; }
  QList<ConsoleEntry> shownEntries() const { return shown_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watchPage();
  void refresh();
  void paintRow(QPainter& painter, const QRect& rect, int row) const;
  int rowHeight(int row, int width) const;

  ConsoleModel model_;
  QList<ConsoleEntry> shown_;
  QObject* pageLinks_ = nullptr;
  VoSegmentedBase* filters_ = nullptr;
  VoIconButton* pin_ = nullptr;
  VoText* count_ = nullptr;
  VoButton* clear_ = nullptr;
  DevToolsToolBar* bar_ = nullptr;
  BrowserRowList* list_ = nullptr;
  VoTextField* input_ = nullptr;
};

}  // namespace quorindal
