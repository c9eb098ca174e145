#pragma once

// The strip under the file manager's list: the four newest transfers of a files service, each
// with its direction, name, progress, sizes or error, and a cancel button while it runs. It
// holds no state: it redraws from the service's transfer list at every change.

#include "core/lifetime.h"
#include "ssh/files/files_service.h"

#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace quorindal {

class VoText;

// The filled share of a transfer's bar: done ÷ total within 0…1, 0 without a total.
double transferFraction(const SftpTransfer& transfer);

class TransfersFooter : public QWidget {
  Q_OBJECT

 public:
  explicit TransfersFooter(std::shared_ptr<FilesService> browser, QWidget* parent = nullptr);

  static constexpr int kRows = 4;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void showTransfers(const QList<SftpTransfer>& transfers);

  std::shared_ptr<FilesService> browser_;
  VoText* title_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  Lifetime life_;  // the last member, so that it ends before the others go
};

}  // namespace quorindal
