#pragma once

// The file manager of one terminal session: a folder of the session's host listed over the
// session's FilesService, with its path bar, filter, selection, menus, dialogs, trash view,
// transfers footer and drag and drop. A thin widget over FilesPaneController.

#include "core/lifetime.h"
#include "ui/screens/files/files_pane_controller.h"
#include "ui/screens/files/trash_view.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QHBoxLayout;
class QScrollArea;
class QStackedLayout;
class QStackedWidget;

namespace quorindal {

struct Vo;
class FilesList;
class FilesDropArea;
class TerminalSession;
class VoBadge;
class VoIconButton;
class VoText;
class VoTextField;

class FilesPane : public QWidget, public FilesPaneUi {
  Q_OBJECT

 public:
  FilesPane(std::shared_ptr<TerminalSession> session, std::function<void()> onClose, QWidget* parent = nullptr);
  ~FilesPane() override;

  // Null until the factory made the service, and for a session it does not serve.
  FilesPaneController* controller() const { return controller_; }
  FilesList* list() const { return list_; }
  TrashView* trashView() const { return trash_; }
  // Off in a sheet: no full-screen button, and the navigation's full screen is not followed.
  void setFullscreenOffered(bool offered);

  // FilesPaneUi
  const AppLocalizations& texts() const override;
  QCoro::Task<std::optional<QString>> askEntryName(const Text& title, QString initial) override;
  QCoro::Task<std::optional<QString>> askFileName(const Text& title) override;
  QCoro::Task<std::optional<QString>> askMoveFolder(int count, QSet<QString> sources, QString start) override;
  QCoro::Task<std::optional<PermissionsChoice>> askPermissions(FileItem item) override;
  QCoro::Task<std::optional<OwnerChoice>> askOwner(FileItem item) override;
  QCoro::Task<bool> confirm(Words title, std::optional<Words> body, Words confirmLabel) override;
  QCoro::Task<std::optional<DropChoice>> askDrop(QString destination, QSet<QString> existingNames,
                                                 QList<DropFileSummary> files) override;
  void toast(const QString& message) override;
  void copyText(const QString& text) override;
  void openInEditor(const QString& path, EditorOpening how) override;

  // Opens the entry menu of a row, or the menu of the empty list, at a global position.
  QCoro::Task<void> contextMenu(FileItem entry, QPoint globalPos);
  QCoro::Task<void> emptySpaceMenu(QPoint globalPos);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void build(std::shared_ptr<FilesService> service);
  QWidget* buildHeader();
  QWidget* buildPathBar();
  QWidget* buildSelectionBar();
  void apply();
  void applyColumns();
  void applyHeader();
  void applyCrumbs();
  void applyList();
  void applySelectionBar();
  void applyTrash();
  void setFullscreen(bool on);

  std::shared_ptr<TerminalSession> session_;
  std::function<void()> onClose_;
  FilesPaneController* controller_ = nullptr;
  bool fullscreen_ = false;
  bool fullscreenOffered_ = true;
  QString crumbsFor_;
  // The listing the list's rows come from.
  std::optional<quint64> listedSerial_;
  // The filter text and hidden-files switch the list's rows are filtered by.
  std::pair<QString, bool> filteredBy_;

  QStackedLayout* faces_ = nullptr;
  QWidget* main_ = nullptr;
  VoText* unavailable_ = nullptr;
  QPointer<TrashView> trash_;
  // Header.
  VoIconButton* hidden_ = nullptr;
  VoIconButton* trashButton_ = nullptr;
  VoBadge* trashBadge_ = nullptr;
  VoIconButton* fullscreenButton_ = nullptr;
  // Path bar.
  VoIconButton* up_ = nullptr;
  QStackedWidget* pathFace_ = nullptr;
  QScrollArea* crumbScroll_ = nullptr;
  QWidget* crumbs_ = nullptr;
  VoTextField* pathField_ = nullptr;
  VoIconButton* pathEdit_ = nullptr;
  VoTextField* filter_ = nullptr;
  VoIconButton* filterClear_ = nullptr;
  // List area.
  FilesDropArea* dropArea_ = nullptr;
  QStackedWidget* listFace_ = nullptr;
  QWidget* errorHolder_ = nullptr;
  QWidget* loading_ = nullptr;
  FilesList* list_ = nullptr;
  QWidget* emptyHolder_ = nullptr;
  QString emptyShown_;
  QString errorShown_;
  // Selection bar.
  QWidget* selectionBar_ = nullptr;
  VoText* selectedCount_ = nullptr;
  VoIconButton* downloadSelected_ = nullptr;
  Lifetime life_;
};

}  // namespace quorindal
