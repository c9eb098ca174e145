#pragma once

// Which process opens the vault: the one that holds the support folder's lock. A launch that
// finds it held never opens the vault beside the holder (two writers lose each other's saves):
// it says so, hands its files to the holder as soon as the holder answers, and runs by itself
// only once the holder has ended.

#include "core/support_folder_lock.h"
#include "ui/integration/single_instance.h"

#include <chrono>

namespace quorindal {

enum class VaultOwner {
  thisProcess,  // the lock is ours: open the vault
  handedOver,   // the running instance has the files: end
  busy,         // the holder neither answered nor ended in time: end without the vault
};

// `canHandOver`: the running instance's socket is in a folder we trust (see SingleInstance).
VaultOwner claimVault(SupportFolderLock& lock, SingleInstance& instance, bool canHandOver, const QList<QUrl>& files,
                      std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace quorindal
