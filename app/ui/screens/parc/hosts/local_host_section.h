#pragma once

// In the editor of the host that stands for this computer: that Quorindal keeps its addresses,
// and whether its terminals are shared with the user's other devices, with the action that
// changes it.

#include <QWidget>

#include <memory>

namespace quorindal {

class LocalShareActions;
class LocalShareStatus;

class LocalHostSection : public QWidget {
  Q_OBJECT

 public:
  explicit LocalHostSection(std::shared_ptr<LocalShareActions> share, QWidget* parent = nullptr);
  LocalShareStatus* status() const { return status_; }

 private:
  LocalShareStatus* status_ = nullptr;
};

}  // namespace quorindal
