/*
 * Defines the English and French wording for file browsing: the pane, its dialogs, its messages,
 * the trash view and the transfers footer. An entry is a key, then the English text, then the
 * French one, and the key is the constant's own name after "files.". Words in braces are
 * placeholders that the caller fills by name when it asks the localizations for the text, so both
 * languages of an entry must carry the same ones. The constants hold no logic: choosing between a
 * singular and a plural entry is left to the code that uses them.
 */
#include "ui/screens/files/files_texts.h"

namespace quorindal::files_texts {

// The pane.
const Text files{"files.files", "Files", "Fichiers"};
// Shares its French wording with send, further down, but not its English one, so the two entries
// cannot be merged.
const Text upload{"files.upload", "Upload", "Envoyer"};
const Text newFolder{"files.newFolder", "New folder", "Nouveau dossier"};
const Text newFile{"files.newFile", "New file", "Nouveau fichier"};
const Text hiddenFiles{"files.hiddenFiles", "Hidden files", "Fichiers cachés"};
const Text trash{"files.trash", "Trash", "Corbeille"};
const Text refresh{"files.refresh", "Refresh", "Actualiser"};
const Text fullScreen{"files.fullScreen", "Full screen", "Plein écran"};
const Text exitFullScreen{"files.exitFullScreen", "Exit full screen", "Quitter le plein écran"};
const Text close{"files.close", "Close", "Fermer"};
const Text parentFolder{"files.parentFolder", "Parent folder", "Dossier parent"};
const Text goToPath{"files.goToPath", "Go to a path", "Aller à un chemin"};
// The sample path is translated too, and in both languages it starts at the root with a slash.
const Text pathHint{"files.pathHint", "/path/on/the/server", "/chemin/sur/le/serveur"};
const Text filter{"files.filter", "Filter", "Filtrer"};
const Text cancel{"files.cancel", "Cancel", "Annuler"};
// Serves as a title only. The move dialog shows it above the text of the actual failure, with
// retry as the label of the button that lists the folder again.
const Text error{"files.error", "Error", "Erreur"};
const Text retry{"files.retry", "Retry", "Réessayer"};
const Text loading{"files.loading", "Loading", "Chargement"};
const Text noResult{"files.noResult", "No result", "Aucun résultat"};
// The move dialog shows this for a folder without visible subfolders as well, because it lists
// neither files nor names starting with a dot.
const Text emptyFolder{"files.emptyFolder", "Empty folder", "Dossier vide"};
const Text name{"files.name", "Name", "Nom"};
const Text size{"files.size", "Size", "Taille"};
const Text mode{"files.mode", "Mode", "Droits"};
const Text owner{"files.owner", "Owner", "Propriétaire"};
const Text modified{"files.modified", "Modified", "Modifié"};
// With count given as 3 this reads "3 selected". The number arrives as text, already formatted by
// the caller.
const Text selected{"files.selected", "{count} selected", "{count} sélectionnés"};
const Text download{"files.download", "Download", "Télécharger"};
const Text moveTo{"files.moveTo", "Move to…", "Déplacer vers…"};
const Text moveToTrash{"files.moveToTrash", "Move to trash", "Mettre à la corbeille"};
const Text deletePermanently{"files.deletePermanently", "Delete permanently", "Supprimer définitivement"};
const Text clearSelection{"files.clearSelection", "Clear selection", "Désélectionner"};
const Text noFileBrowsing{"files.noFileBrowsing", "This session has no file browsing.",
                          "Cette session ne permet pas de parcourir les fichiers."};

// Entry actions.
const Text open{"files.open", "Open", "Ouvrir"};
const Text rename{"files.rename", "Rename", "Renommer"};
const Text duplicate{"files.duplicate", "Duplicate", "Dupliquer"};
const Text copyPath{"files.copyPath", "Copy path", "Copier le chemin"};
// A separate entry from the dialog title permissionsOf, which names the item. The ellipsis is the
// usual menu sign that more input follows.
const Text permissionsItem{"files.permissionsItem", "Permissions…", "Permissions…"};
const Text ownerItem{"files.ownerItem", "Owner…", "Propriétaire…"};
const Text movedOne{"files.movedOne", "“{name}” moved to {folder}", "« {name} » déplacé vers {folder}"};
// Used in place of movedOne when the move was done as a copy followed by a removal, so the user
// learns that the data was transferred and not just renamed.
const Text movedOneCopied{"files.movedOneCopied", "“{name}” moved to {folder} (copied, then removed)",
                          "« {name} » déplacé vers {folder} (copie puis suppression)"};
// The quotation marks enclose the number and the noun together: for 3 and docs it reads "“3 items”
// moved to docs".
const Text movedMany{"files.movedMany", "“{count} items” moved to {folder}",
                     "« {count} éléments » déplacé vers {folder}"};
const Text copyCreated{"files.copyCreated", "Copy created: {name}", "Copie créée : {name}"};
const Text pathCopied{"files.pathCopied", "Path copied", "Chemin copié"};
const Text permissionsApplied{"files.permissionsApplied", "Permissions applied: {mode}",
                              "Permissions appliquées : {mode}"};
const Text ownerApplied{"files.ownerApplied", "Owner applied: {owner}", "Propriétaire appliqué : {owner}"};
const Text trashUnavailable{"files.trashUnavailable", "Trash unavailable", "Corbeille indisponible"};
// Adjacent literals join into one string, and only the commas separate key, English and French.
// The first piece of each language therefore ends with a space, and a comma added between two
// pieces would push half of the English text into the place of the French.
const Text trashUnavailableBody{
    "files.trashUnavailableBody",
    "The server refuses to move “{name}” to the trash (another file system or permissions). Nothing was changed. "
    "Delete permanently?",
    "Le serveur refuse de déplacer « {name} » vers la corbeille (autre système de fichiers ou droits). Rien n'a été "
    "modifié. Supprimer définitivement ?"};
const Text trashedOne{"files.trashedOne", "“{name}” moved to the trash", "« {name} » mis à la corbeille"};
const Text trashedMany{"files.trashedMany", "{count} items moved to the trash", "{count} éléments mis à la corbeille"};
// The single form needs {name} and the plural form below needs {count}, so a caller that switches
// between them must also switch the argument it passes.
const Text deleteOneQuestion{"files.deleteOneQuestion", "Permanently delete “{name}”? This cannot be undone.",
                             "Supprimer définitivement « {name} » ? Irréversible."};
const Text deleteManyQuestion{"files.deleteManyQuestion", "Permanently delete {count} items? This cannot be undone.",
                              "Supprimer définitivement {count} éléments ? Irréversible."};

// Name and move dialogs.
const Text done{"files.done", "Done", "Terminé"};
const Text invalidName{"files.invalidName", "Invalid name", "Nom invalide"};
const Text extension{"files.extension", "Extension", "Extension"};
const Text noExtension{"files.noExtension", "No extension", "Sans extension"};
const Text pickExtension{"files.pickExtension", "Pick an extension", "Choisir une extension"};
const Text language{"files.language", "Language: {language}", "Langage : {language}"};
// Default title of the move dialog, used when its options give none. The number is the count
// handed to the dialog, not the size of its set of source paths.
const Text moveItems{"files.moveItems", "Move {count} items", "Déplacer {count} éléments"};
const Text destinationFolder{"files.destinationFolder", "Destination folder", "Dossier de destination"};
// Stays visible in the move dialog while the current folder is one of the moved paths or lies
// below one. During that time the confirm button has no action.
const Text intoItself{"files.intoItself", "A folder cannot be moved into itself",
                      "Impossible de déplacer un dossier dans lui-même"};
const Text moveHere{"files.moveHere", "Move here", "Déplacer ici"};

// Permissions and owner dialogs.
const Text permissionsOf{"files.permissionsOf", "Permissions of “{name}”", "Permissions de « {name} »"};
// These three label the rows of the permissions grid, and read, write and execute label its
// columns.
const Text user{"files.user", "User", "Utilisateur"};
const Text group{"files.group", "Group", "Groupe"};
const Text others{"files.others", "Others", "Autres"};
const Text read{"files.read", "Read", "Lecture"};
const Text write{"files.write", "Write", "Écriture"};
const Text execute{"files.execute", "Execute", "Exécution"};
const Text octal{"files.octal", "Octal", "Octal"};
// Shared by the permissions and owner dialogs, which offer it for folders only.
const Text alsoContents{"files.alsoContents", "Also apply to the folder contents",
                        "Appliquer aussi au contenu du dossier"};
const Text apply{"files.apply", "Apply", "Appliquer"};
const Text ownerOf{"files.ownerOf", "Owner of “{name}”", "Propriétaire de « {name} »"};
// Explains why the two fields of the owner dialog take numbers and not account names.
const Text ownerNote{"files.ownerNote",
                     "Numeric values (SFTP knows no names). Servers refuse the change to non-root users.",
                     "Valeurs numériques (SFTP ne connaît pas les noms). Le serveur refuse le changement aux "
                     "utilisateurs non root."};
// The limit, 2^32 - 1, is spelled out in both languages and not passed in, so it has to stay in
// step with kMaxOwnerId, the value the owner dialog compares with.
const Text idTooLarge{"files.idTooLarge", "At most 4294967295", "4294967295 au plus"};

// Drop confirmation and drops.
const Text sendFiles{"files.sendFiles", "Send {count} file(s) ({size})", "Envoyer {count} fichier(s) ({size})"};
// In lower case in both languages, unlike the labels around it, as is transferCancelled at the
// end.
const Text exists{"files.exists", "exists", "existe"};
const Text overwrite{"files.overwrite", "Overwrite if it exists", "Écraser si existant"};
// The "(s)" forms cover one file and several, so the caller needs no plural choice here. When the
// count is zero, noClashes is the wording that fits.
const Text clashes{"files.clashes", "{count} file(s) already carry this name; without overwrite they are skipped.",
                   "{count} fichier(s) portent déjà ce nom ; sans écrasement, ils sont ignorés."};
const Text noClashes{"files.noClashes", "No name clashes in this folder.", "Aucun nom en conflit dans ce dossier."};
const Text send{"files.send", "Send", "Envoyer"};
const Text dropHint{"files.dropHint", "Drop to upload into {path}", "Déposez pour envoyer dans {path}"};
const Text uploadedInto{"files.uploadedInto", "{count} files uploaded into {folder}",
                        "{count} fichiers envoyés dans {folder}"};
const Text skipped{"files.skipped", "{count} file(s) already there, skipped.",
                   "{count} fichier(s) déjà présent(s), ignoré(s)."};

// Trash view.
const Text inTheTrash{"files.inTheTrash", "{count} in the trash", "{count} dans la corbeille"};
const Text emptyTrash{"files.emptyTrash", "Empty trash", "Vider la corbeille"};
const Text trashIsEmpty{"files.trashIsEmpty", "The trash is empty", "La corbeille est vide"};
const Text trashIsEmptyBody{"files.trashIsEmptyBody",
                            "Deleted items land here and stay restorable until you empty the trash.",
                            "Les éléments supprimés arrivent ici et restent restaurables jusqu'à ce que vous videz "
                            "la corbeille."};
// Tells the user beforehand where a restore will put an item whose former path is not known.
const Text unknownOrigin{"files.unknownOrigin", "Unknown origin: restored to the home directory",
                         "Origine inconnue : restauré dans le dossier personnel"};
const Text deleted{"files.deleted", "Deleted", "Supprimé"};
const Text restore{"files.restore", "Restore", "Restaurer"};
const Text restoredTo{"files.restoredTo", "Restored to {path}", "Restauré dans {path}"};
const Text deletedPermanently{"files.deletedPermanently", "“{name}” deleted permanently",
                              "« {name} » supprimé définitivement"};
// Needs both {count} and {size}. The size comes in as finished text, unit included, since the
// entry adds none.
const Text emptyTrashBody{"files.emptyTrashBody", "Permanently delete {count} items ({size})? This cannot be undone.",
                          "Supprimer définitivement {count} éléments ({size}) ? Irréversible."};
const Text trashEmptied{"files.trashEmptied", "Trash emptied ({count} items)", "Corbeille vidée ({count} éléments)"};

// Transfers footer.
const Text transfers{"files.transfers", "Transfers", "Transferts"};
const Text transferCancelled{"files.transferCancelled", "cancelled", "annulé"};

}  // namespace quorindal::files_texts
