#include "ui/screens/transfer/transfer_texts.h"

namespace quorindal::transfer_texts {

const VaultText sectionTitle{"transfer.sectionTitle", "Export and import", "Export et import"};
const VaultText exportTitle{"transfer.exportTitle", "Encrypted export (.qd)", "Export chiffré (.qd)"};
const VaultText exportDescription{
    "transfer.exportDescription",
    "The whole vault, secrets included, sealed with an export passphrase distinct from the master password.",
    "Tout le coffre, secrets compris, scellé avec une phrase d'export distincte du mot de passe maître."};
const VaultText exportButton{"transfer.exportButton", "Export", "Exporter"};
const VaultText importTitle{"transfer.importTitle", ".qd or .quorindal import", "Import .qd ou .quorindal"};
const VaultText importDescription{
    "transfer.importDescription",
    "Imported items are added to the vault. An item with the same id is replaced when newer.",
    "Les éléments importés s'ajoutent au coffre. Un élément de même identifiant est remplacé s'il est plus récent."};
const VaultText importButton{"transfer.importButton", "Import", "Importer"};
const VaultText sshExportTitle{"transfer.sshExportTitle", "ssh_config export", "Export ssh_config"};
const VaultText sshExportDescription{"transfer.sshExportDescription", "Hosts only, without any secret.",
                                     "Hôtes seuls, sans aucun secret."};
const VaultText copyButton{"transfer.copyButton", "Copy", "Copier"};
const VaultText saveFile{"transfer.saveFile", "Save the file", "Enregistrer le fichier"};
const VaultText sshImportTitle{"transfer.sshImportTitle", "ssh_config import", "Import ssh_config"};
const VaultText sshImportDescription{"transfer.sshImportDescription",
                                     "Paste the content of ~/.ssh/config. Host blocks become hosts.",
                                     "Collez le contenu de ~/.ssh/config. Les blocs Host deviennent des hôtes."};
const VaultText passphrase{"transfer.passphrase", "Export passphrase", "Phrase d'export"};
const VaultText confirmPassphrase{"transfer.confirmPassphrase", "Confirm export passphrase",
                                  "Confirmer la phrase d'export"};
const VaultText fileExtension{"transfer.fileExtension", "File extension", "Extension du fichier"};
const VaultText extensionQd{"transfer.extensionQd", "Quorindal (.qd)", "Quorindal (.qd)"};
const VaultText extensionQuorindal{"transfer.extensionQuorindal", "Quorindal (.quorindal)", "Quorindal (.quorindal)"};
const VaultText fileReady{"transfer.fileReady", "File ready ({size})", "Fichier prêt ({size})"};
const VaultText cancel{"transfer.cancel", "Cancel", "Annuler"};
const VaultText chooseFile{"transfer.chooseFile", "Choose a file", "Choisir un fichier"};
const VaultText fileLine{"transfer.fileLine", "File: {name}", "Fichier : {name}"};
const VaultText pasteLabel{"transfer.pasteLabel", ".qd", ".qd"};
const VaultText pasteSshConfig{"transfer.pasteSshConfig", "Paste your ssh_config", "Collez votre ssh_config"};

}  // namespace quorindal::transfer_texts
