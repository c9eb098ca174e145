#pragma once

// The editor's working view for one workspace: the toolbar with the tab chips and the file
// actions, the notices (link down, read only), the selected tab's code view with its find bar,
// and the status bar. Thin over EditorScreenController; it answers the flows' questions with
// the design system's dialogs and toasts.

#include "core/lifetime.h"
#include "ssh/editor/editor_session.h"
#include "ui/screens/editor/editor_screen_controller.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

class QsciScintilla;
class QStackedWidget;

namespace quorindal {

class EditorFindPanel;

class EditorScreen : public QWidget, public EditorScreenUi {
  Q_OBJECT

 public:
  // `session` is none for the drafts. The state is read through the scope of `parent`.
  EditorScreen(std::shared_ptr<EditorWorkspace> workspace, EditorSessionPtr session, QWidget* parent);
  ~EditorScreen() override;

  EditorScreenController& controller() { return *controller_; }
  // The code view of the active tab, or null.
  QsciScintilla* activeView() const;

  // EditorScreenUi
  const AppLocalizations& texts() const override;
  QCoro::Task<std::optional<QString>> askFileName(QString initial, bool allowPath) override;
  QCoro::Task<bool> confirm(Words title, std::optional<Words> body, Words confirmLabel) override;
  QCoro::Task<std::optional<QString>> askConflict(QString name) override;
  QCoro::Task<std::optional<QString>> askLine() override;
  void toast(const QString& message) override;
  QCoro::Task<std::optional<QString>> askNewFileName() override;
  QCoro::Task<std::optional<QString>> askEntryName(const Text& title, QString initial) override;
  void copyText(const QString& text) override;
  void reveal(const QString& path) override;
  QCoro::Task<CommandResult> runRemote(std::shared_ptr<TerminalSession> terminal, QString line) override;
  QCoro::Task<void> runInLocalTerminal(QString line) override;
  void typeInto(std::shared_ptr<TerminalSession> terminal, QString line) override;
  QCoro::Task<std::optional<DraftPlace>> askDraftPlace(QString proposedName, QString text) override;
  void localFolderUsed(const QString& path) override;
  void openInBrowser(const QString& path) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Parts;
  struct TabView {
    QPointer<QsciScintilla> view;
    EditorFindPanel* find = nullptr;
    QString styled;  // the language and theme the view was styled for
  };
  void build();
  void apply();
  void applyTips();
  void showViews();
  void giveKeyboardToNewDraft();
  void showStatus();
  void showLayout();
  void styleView(const EditorTabPtr& tab, TabView& view, bool force);
  void placeFind(TabView& view);
  void back();
  void openFind(bool replace);
  void pickTheme(QWidget* anchor);
  void pickLanguage(QWidget* anchor);
  void download();
  void run(QCoro::Task<void> task);
  // The tree header's folder menu, and picking another root.
  QCoro::Task<void> rootMenu(QPoint at);
  QCoro::Task<void> pickRoot();

  std::unique_ptr<EditorScreenController> controller_;
  std::unique_ptr<Parts> parts_;
  QHash<const EditorTab*, TabView> views_;
  // A new draft's view, until it is shown and takes the keyboard: a draft is made to be typed in.
  QPointer<QsciScintilla> newDraft_;
  Lifetime life_;
};

}  // namespace quorindal
