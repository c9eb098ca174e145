#pragma once

// Holds the root's content and takes the export files the system asked us to open to the import
// dialog, once the vault is unlocked.

#include "core/lifetime.h"

#include <QWidget>

#include <memory>

namespace quorindal {

class VaultFileOpenController;
class VaultFileOpens;

class VaultFileOpenListener : public QWidget {
  Q_OBJECT

 public:
  VaultFileOpenListener(QWidget* content, QWidget* parent);

  VaultFileOpenController* controller() const { return controller_; }

 private:
  std::shared_ptr<VaultFileOpens> opens_;
  VaultFileOpenController* controller_ = nullptr;
  Lifetime life_;  // the last member, so that it ends before the others go
};

}  // namespace quorindal
