#pragma once

// The inspector of one pinned host key: where it was seen, its type and
// fingerprint, and the button that forgets it.

#include "vault/known_host_item.h"

#include <QWidget>

#include <functional>

namespace quorindal {

class AppLocalizations;
class VoButton;

class KnownHostInspector : public QWidget {
  Q_OBJECT

 public:
  KnownHostInspector(KnownHostItemPtr pin, std::function<void()> onClose, std::function<void()> onForget,
                     const AppLocalizations& t, Timestamp now = Timestamp::now(), QWidget* parent = nullptr);

  const KnownHostItemPtr& pin() const { return pin_; }
  VoButton* forgetButton() const { return forget_; }

 private:
  KnownHostItemPtr pin_;
  VoButton* forget_ = nullptr;
};

}  // namespace quorindal
