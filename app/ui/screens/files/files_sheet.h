#pragma once

// The files pane of a session in a side sheet, where the window has no room for it beside the
// terminal. The sheet follows the navigation state's files panel: it opens when the panel is
// asked for, and closing it closes the panel.

#include "ui/app/provider_container.h"
#include "ui/widgets/vo_modal_route.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace quorindal {

class TerminalSession;

// Opens the files pane of `session` in a sheet from the right over the window of `context`;
// the pane's Close closes the sheet. Null when there is no window.
VoModalRoute* openFilesSheet(QWidget* context, std::shared_ptr<TerminalSession> session);

// One files sheet at a time for its owner (the workspace, the phone pager).
class FilesSheetHost : public QObject {
  Q_OBJECT

 public:
  static constexpr int kWidth = 520;

  explicit FilesSheetHost(QWidget* owner);
  ~FilesSheetHost() override;

  // Opens the sheet of `session` after the current event, unless one is open by then, the
  // owner is not shown or the files panel was closed meanwhile. Asking again while it is open
  // does nothing.
  void request(std::shared_ptr<TerminalSession> session);
  // Closes the sheet and leaves the files panel open: the pane moves elsewhere.
  void handOver();
  bool isOpen() const { return open_; }
  VoModalRoute* route() const { return route_; }

 private:
  void show(const std::shared_ptr<TerminalSession>& session);

  QWidget* owner_;
  bool open_ = false;
  bool handingOver_ = false;
  QPointer<VoModalRoute> route_;
  QPointer<ProviderContainer> container_;
};

}  // namespace quorindal
