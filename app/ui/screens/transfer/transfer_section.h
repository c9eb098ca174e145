#pragma once

// The last block of the vault page: the encrypted export and import of the whole vault, and the
// OpenSSH configuration of its hosts, copied, saved or imported.

#include "core/lifetime.h"

#include <QWidget>

namespace quorindal {

class TransferSection : public QWidget {
  Q_OBJECT

 public:
  explicit TransferSection(QWidget* parent = nullptr);

  void copySshConfig();
  void saveSshConfig();
  Lifetime life_;  // the last member, so that it ends before the others go
};

}  // namespace quorindal
