#pragma once

// The texts of the transfer section and its dialogs.

#include "ui/screens/vault/vault_texts.h"

namespace quorindal::transfer_texts {

extern const VaultText sectionTitle;
extern const VaultText exportTitle;
extern const VaultText exportDescription;
extern const VaultText exportButton;
extern const VaultText importTitle;
extern const VaultText importDescription;
extern const VaultText importButton;
extern const VaultText sshExportTitle;
extern const VaultText sshExportDescription;
extern const VaultText copyButton;
extern const VaultText saveFile;
extern const VaultText sshImportTitle;
extern const VaultText sshImportDescription;
extern const VaultText passphrase;
extern const VaultText confirmPassphrase;
extern const VaultText fileExtension;
extern const VaultText extensionQd;
extern const VaultText extensionQuorindal;
extern const VaultText fileReady;
extern const VaultText cancel;
extern const VaultText chooseFile;
extern const VaultText fileLine;
extern const VaultText pasteLabel;
extern const VaultText pasteSshConfig;

}  // namespace quorindal::transfer_texts
