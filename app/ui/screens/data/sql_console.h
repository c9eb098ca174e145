#pragma once

// The SQL console: a QScintilla editor with the SQL lexer above the result of the last run,
// with Run (the keymap's dataRunQuery; the selection alone when there is one), Stop, the
// session's history and a drag handle between the panes. A thin widget over
// SqlConsoleController.

#include <QWidget>

#include <optional>

class QsciScintilla;

namespace quorindal {

class DbResultView;
class DbSession;
class SqlConsoleController;
class VoButton;
class VoIconButton;
class VoIconView;
class VoText;
struct SqlConsoleState;

class SqlConsole : public QWidget {
  Q_OBJECT

 public:
  // `parent` inside a provider scope (or placed there later). `database`: the picked table's
  // database, else the connection's own, else none.
  SqlConsole(DbSession& session, std::optional<QString> database, QWidget* parent = nullptr);
  ~SqlConsole() override;

  SqlConsoleController& controller() const { return *controller_; }
  QsciScintilla& editor() const { return *editor_; }

  void run();
  void openHistory(QPoint globalPos);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void apply(const SqlConsoleState& s);
  void styleEditor();
  void place();
  bool isRunKey(QKeyEvent* key) const;

  SqlConsoleController* controller_;
  QWidget* editorPane_ = nullptr;
  QsciScintilla* editor_ = nullptr;
  VoText* label_ = nullptr;
  VoIconButton* history_ = nullptr;
  VoButton* run_ = nullptr;
  VoButton* stop_ = nullptr;
  QWidget* handle_ = nullptr;
  QWidget* statusBar_ = nullptr;
  VoIconView* statusIcon_ = nullptr;
  bool statusFailed_ = false;
  VoText* status_ = nullptr;
  DbResultView* grid_ = nullptr;
  int dragFrom_ = -1;
  bool shownOnce_ = false;
};

}  // namespace quorindal
