/*
 * Defines the labels of the transfer section as constants, each made of a dotted key, the English
 * wording and the French one. The extern declarations in the header are what make them visible to
 * other sources, since a const at namespace level is otherwise private to its own file. A word in
 * braces is a placeholder, to be replaced by a value when the text is shown.
 */
#include "ui/screens/transfer/transfer_texts.h"

namespace quorindal::transfer_texts {

const Text sectionTitle{"transfer.sectionTitle", "Export and import", "Export et import"};
const Text exportTitle{"transfer.exportTitle", "Encrypted export (.qd)", "Export chiffré (.qd)"};
const Text exportDescription{
    "transfer.exportDescription",
    "The whole vault, secrets included, sealed with an export passphrase distinct from the master password.",
    "Tout le coffre, secrets compris, scellé avec une phrase d'export distincte du mot de passe maître."};
const Text exportButton{"transfer.exportButton", "Export", "Exporter"};
const Text importTitle{"transfer.importTitle", ".qd or .quorindal import", "Import .qd ou .quorindal"};
// This states a merge rule to the user, so a change in how the import treats equal ids has to be
// carried into both wordings.
const Text importDescription{
    "transfer.importDescription",
    "Imported items are added to the vault. An item with the same id is replaced when newer.",
    "Les éléments importés s'ajoutent au coffre. Un élément de même identifiant est remplacé s'il est plus récent."};
// Shared by the encrypted import row and the ssh_config import row, so a new wording changes both
// buttons.
const Text importButton{"transfer.importButton", "Import", "Importer"};
const Text sshExportTitle{"transfer.sshExportTitle", "ssh_config export", "Export ssh_config"};
// A promise about exportSshConfig, whose text copySshConfig puts on the clipboard as it is; a
// change to that export has to respect it.
const Text sshExportDescription{"transfer.sshExportDescription", "Hosts only, without any secret.",
                                "Hôtes seuls, sans aucun secret."};
const Text copyButton{"transfer.copyButton", "Copy", "Copier"};
const Text saveFile{"transfer.saveFile", "Save the file", "Enregistrer le fichier"};
const Text sshImportTitle{"transfer.sshImportTitle", "ssh_config import", "Import ssh_config"};
const Text sshImportDescription{"transfer.sshImportDescription",
                                "Paste the content of ~/.ssh/config. Host blocks become hosts.",
                                "Collez le contenu de ~/.ssh/config. Les blocs Host deviennent des hôtes."};
const Text passphrase{"transfer.passphrase", "Export passphrase", "Phrase d'export"};
const Text confirmPassphrase{"transfer.confirmPassphrase", "Confirm export passphrase", "Confirmer la phrase d'export"};
const Text fileExtension{"transfer.fileExtension", "File extension", "Extension du fichier"};
const Text extensionQd{"transfer.extensionQd", "Quorindal (.qd)", "Quorindal (.qd)"};
const Text extensionQuorindal{"transfer.extensionQuorindal", "Quorindal (.quorindal)", "Quorindal (.quorindal)"};
// The placeholder is spelt alike in both languages. With a size of "12 KB" the English reads "File
// ready (12 KB)".
const Text fileReady{"transfer.fileReady", "File ready ({size})", "Fichier prêt ({size})"};
const Text cancel{"transfer.cancel", "Cancel", "Annuler"};
const Text chooseFile{"transfer.chooseFile", "Choose a file", "Choisir un fichier"};
const Text fileLine{"transfer.fileLine", "File: {name}", "Fichier : {name}"};
const Text pasteLabel{"transfer.pasteLabel", ".qd", ".qd"};
const Text pasteSshConfig{"transfer.pasteSshConfig", "Paste your ssh_config", "Collez votre ssh_config"};

}  // namespace quorindal::transfer_texts
