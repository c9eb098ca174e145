/*
 * Declares the labels as extern constants, so that the sources including it share single objects
 * defined in transfer_texts.cpp. A label added here without a definition there compiles, but fails
 * to link as soon as it is used.
 */
#pragma once

// The texts of the transfer section and its dialogs.

#include "ui/screens/vault/vault_texts.h"

namespace quorindal::transfer_texts {

extern const Text sectionTitle;
extern const Text exportTitle;
extern const Text exportDescription;
extern const Text exportButton;
extern const Text importTitle;
extern const Text importDescription;
extern const Text importButton;
extern const Text sshExportTitle;
extern const Text sshExportDescription;
extern const Text copyButton;
extern const Text saveFile;
extern const Text sshImportTitle;
extern const Text sshImportDescription;
extern const Text passphrase;
extern const Text confirmPassphrase;
extern const Text fileExtension;
extern const Text extensionQd;
extern const Text extensionQuorindal;
extern const Text fileReady;
extern const Text cancel;
extern const Text chooseFile;
extern const Text fileLine;
extern const Text pasteLabel;
extern const Text pasteSshConfig;

}  // namespace quorindal::transfer_texts
