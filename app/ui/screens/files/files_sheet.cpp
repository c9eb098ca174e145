#include "ui/screens/files/files_sheet.h"

#include "ui/app/nav_controller.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/files/files_pane.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_sheet.h"

#include <QTimer>

#include <utility>

namespace quorindal {

VoModalRoute* openFilesSheet(QWidget* context, std::shared_ptr<TerminalSession> session) {
  VoSheetOptions options;
  options.side = VoSheetSide::right;
  options.width = FilesSheetHost::kWidth;
  return openVoSheet(
      context,
      [session](VoModalRoute& route) {
        QPointer<VoModalRoute> open(&route);
        auto* pane = new FilesPane(session, [open] {
          if (open) open->dismiss();
        });
        // A sheet has no full screen to go to.
        pane->setFullscreenOffered(false);
        return pane;
      },
      options);
}

FilesSheetHost::FilesSheetHost(QWidget* owner) : QObject(owner), owner_(owner) {}

void FilesSheetHost::request(std::shared_ptr<TerminalSession> session) {
  if (open_ || !session) return;
  // After the current event: every rebuild meanwhile asks again, and only one sheet opens.
  QTimer::singleShot(0, this, [this, session] { show(session); });
}

FilesSheetHost::~FilesSheetHost() {
  if (!route_) return;
  // The sheet goes with the view that asked for it. The panel is closed once the teardown is
  // over: views being destroyed still follow the navigation state.
  disconnect(route_, &VoModalRoute::closed, this, nullptr);
  route_->dismiss();
  if (open_ && !handingOver_ && container_) {
    QTimer::singleShot(0, container_.data(), [container = container_] {
      if (container) container->read(navProvider)->setSftp(false);
    });
  }
}

void FilesSheetHost::show(const std::shared_ptr<TerminalSession>& session) {
  const ProviderScope* scope = ProviderScope::nearest(owner_);
  container_ = scope ? scope->container() : nullptr;
  // A view the window does not show (the other layout's) opens none.
  if (open_ || !owner_->isVisible() || !container_ || !container_->read(navProvider)->current().sftpOpen) return;
  // One files sheet per window, whichever layout opened it.
  for (const VoModalRoute* open : VoModalRoute::openRoutes(owner_->window())) {
    if (open->findChild<FilesPane*>()) return;
  }
  route_ = openFilesSheet(owner_, session);
  if (!route_) return;
  open_ = true;
  connect(route_, &VoModalRoute::closed, this, [this] {
    open_ = false;
    const bool handedOver = std::exchange(handingOver_, false);
    // Closed by the user: the files panel is closed too, so the screen and the state agree.
    if (!handedOver && container_) container_->read(navProvider)->setSftp(false);
  });
}

void FilesSheetHost::handOver() {
  if (!open_ || !route_) return;
  handingOver_ = true;
  route_->dismiss();
}

}  // namespace quorindal
