#pragma once

// The release notes of a newly installed version, shown once after an update.

#include "core/app_updates/release_info.h"

#include <QCoroTask>
#include <QWidget>

namespace quorindal {

class VoModalRoute;

class WhatsNewContent : public QWidget {
  Q_OBJECT

 public:
  // `context` is where the texts and looks come from (the route may sit outside its scopes).
  WhatsNewContent(const ReleaseInfo& release, VoModalRoute& route, const QWidget* context);
};

// A bottom sheet at touch density, else a dialog at most 520 wide; completes when closed.
QCoro::Task<void> showWhatsNew(QWidget* context, ReleaseInfo release);

}  // namespace quorindal
