#pragma once

// The engine asks the host-key prompt over the shell for every new or changed host key, from
// the shell's first frame on. Before it, and once the shell is gone, such keys are refused.

#include "ssh/manager/session_manager.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace quorindal {

class HostKeyPromptBinding : public QObject {
  Q_OBJECT

 public:
  // A child of `view`; asks over it once it has been shown.
  explicit HostKeyPromptBinding(QWidget* view);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void install(const std::shared_ptr<SessionManager>& sessions);

  QPointer<QWidget> view_;
  bool shown_ = false;
};

}  // namespace quorindal
