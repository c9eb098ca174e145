#pragma once

// The inspector of one pinned host key: where it was seen, its type and
// fingerprint, and the button that forgets it; made again in another language.

#include "vault/known_host_item.h"

#include <QString>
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
  void build(const AppLocalizations& t);

  KnownHostItemPtr pin_;
  std::function<void()> onClose_;
  std::function<void()> onForget_;
  Timestamp now_;
  QString language_;  // the locale the texts are in
  QWidget* inspector_ = nullptr;
  VoButton* forget_ = nullptr;
};

}  // namespace quorindal
