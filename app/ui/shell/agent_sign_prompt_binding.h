#pragma once

// The link agent asks the "Signature requested" dialog over the shell, from the shell's first
// frame on. Before it, and once the shell is gone, such signatures are refused.

#include "ssh/links/session_linker.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace quorindal {

class AgentSignPromptBinding : public QObject {
  Q_OBJECT

 public:
  // A child of `view`; asks over it once it has been shown.
  explicit AgentSignPromptBinding(QWidget* view);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void install(const std::shared_ptr<SessionLinker>& linker);

  QPointer<QWidget> view_;
  bool shown_ = false;
};

}  // namespace quorindal
