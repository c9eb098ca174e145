/*
 * Defines the editor's wording as constants, each made of a dotted key, the English text and the
 * French text, in that order. Words in braces such as {name} are placeholders and are spelled the
 * same in both languages, so one set of values fills either. A const at namespace scope is private
 * to its file unless an extern declaration comes before it, so the header has to be included ahead
 * of the definitions.
 */
#include "ui/screens/editor/editor_texts.h"

namespace quorindal::editor_texts {

// The first of four reasons for a file that cannot be edited. The binary and oversized ones also
// mention the download; this one and the encoding one do not.
const Text readOnlyNoPermission{"editor.readOnlyNoPermission", "Read only: no write permission on this file",
                                "Lecture seule : pas de droit d'écriture sur ce fichier"};
// The constant is named for Latin-1, but the wording covers whatever is not UTF-8 and names no
// detected encoding.
const Text readOnlyLatin1{"editor.readOnlyLatin1", "Read only: non UTF-8 encoding",
                          "Lecture seule : encodage non UTF-8"};
const Text readOnlyBinary{"editor.readOnlyBinary", "Binary file: no editing, download available",
                          "Fichier binaire : pas d'édition, téléchargement possible"};
// The limit is written into both wordings, 5 MB and 5 Mo, and is not a placeholder: another limit
// means editing both strings by hand.
const Text readOnlyTooLarge{"editor.readOnlyTooLarge", "File too large for the editor (5 MB limit), download available",
                            "Fichier trop volumineux pour l'éditeur (limite 5 Mo), téléchargement possible"};
// Only the lead-in is translated; what replaces {error} appears in the language it came in.
const Text saveRefused{"editor.saveRefused", "Save refused: {error}", "Enregistrement refusé : {error}"};

// The quotation marks belong to the wording because they differ by language, so the value for
// {name} should bring none of its own.
const Text saved{"editor.saved", "“{name}” saved", "« {name} » enregistré"};
// A key need not repeat its constant's name: this one drops "Message". Search for the key string
// and the constant separately before renaming either.
const Text linkDownMessage{"editor.linkDown", "Connection lost: read only until the link is back",
                           "Connexion interrompue : lecture seule jusqu'au retour du lien"};
const Text draftNeedsFolder{"editor.draftNeedsFolder", "Open a folder in the editor to save this draft into it",
                            "Ouvrez un dossier dans l'éditeur pour y enregistrer ce brouillon"};
const Text nameExists{"editor.nameExists", "This name already exists", "Ce nom existe déjà"};
const Text overwrite{"editor.overwrite", "Overwrite", "Écraser"};
// Goes with closeUnsavedBody and closeWithoutSaving, which concern one file by {name};
// closeSessionBody further down takes a count instead.
const Text closeUnsavedTitle{"editor.closeUnsavedTitle", "Close without saving?", "Fermer sans enregistrer ?"};
const Text closeUnsavedBody{"editor.closeUnsavedBody", "“{name}” has unsaved changes.",
                            "« {name} » a des modifications non enregistrées."};
const Text closeWithoutSaving{"editor.closeWithoutSaving", "Close without saving", "Fermer sans enregistrer"};
const Text indentAlreadyRight{"editor.indentAlreadyRight", "Indentation already right", "Indentation déjà correcte"};
const Text reindented{"editor.reindented", "Code reindented", "Code réindenté"};
const Text conflictTitle{"editor.conflictTitle", "The file changed on the server",
                         "Le fichier a changé sur le serveur"};
// Spells out three ways forward, which have their labels in overwrite, reload and saveAsEllipsis;
// keep this text in step with them. Adjacent literals are joined with nothing between, so the
// space before the closing quote is needed: without it "changes" and "are" would run together.
const Text conflictBody{"editor.conflictBody",
                        "“{name}” was modified since it was opened. Overwrite the server version, reload (your changes "
                        "are lost) or save under another name?",
                        "« {name} » a été modifié depuis son ouverture. Écraser la version du serveur, recharger (vos "
                        "modifications seront perdues) ou enregistrer sous un autre nom ?"};
// French uses "Annuler" both here and in undo, where English has two words, so the two constants
// cannot be swapped even though the French looks right.
const Text cancel{"editor.cancel", "Cancel", "Annuler"};
const Text saveAsEllipsis{"editor.saveAsEllipsis", "Save as…", "Enregistrer sous…"};
const Text reload{"editor.reload", "Reload", "Recharger"};
const Text saveAsTitle{"editor.saveAsTitle", "Save as", "Enregistrer sous"};
// Promises two kinds of answer, a bare name for the same folder or a full path, so the code that
// reads the field has to accept both.
const Text saveAsHelp{"editor.saveAsHelp", "File name (same folder, or a full path)",
                      "Nom du fichier (même dossier ou chemin complet)"};
const Text save{"editor.save", "Save", "Enregistrer"};
const Text goToLineTitle{"editor.goToLineTitle", "Go to line", "Aller à la ligne"};
const Text lineNumber{"editor.lineNumber", "Line number", "Numéro de ligne"};
const Text backToTerminal{"editor.backToTerminal", "Back to the terminal", "Retour au terminal"};
const Text close{"editor.close", "Close", "Fermer"};
const Text folderTree{"editor.folderTree", "Folder tree", "Arborescence"};
// {mod} is the modifier key's name, left open because it depends on the platform, while the second
// key is written out. With python3 and Ctrl it reads "Run (python3, Ctrl ↵)".
const Text run{"editor.run", "Run ({runner}, {mod} ↵)", "Exécuter ({runner}, {mod} ↵)"};
const Text noRunner{"editor.noRunner", "No runner for {language}", "Pas d'exécuteur pour {language}"};
const Text debug{"editor.debug", "Debug", "Déboguer"};
const Text noDebugger{"editor.noDebugger", "No debugger for {language}", "Pas de débogueur pour {language}"};
const Text reindent{"editor.reindent", "Reindent ({mod} ⇧ I)", "Réindenter ({mod} ⇧ I)"};
const Text reindentUnsupported{"editor.reindentUnsupported", "Reindent not supported for {language}",
                               "Réindentation non prise en charge pour {language}"};
// Undo and redo take the whole shortcut as {keys}, where saveTip, findTip and replaceTip take only
// {mod} and spell the letter themselves. Moving one of those to another letter means changing both
// of its wordings.
const Text undo{"editor.undo", "Undo ({keys})", "Annuler ({keys})"};
const Text redo{"editor.redo", "Redo ({keys})", "Rétablir ({keys})"};
const Text saveTip{"editor.saveTip", "Save ({mod} S)", "Enregistrer ({mod} S)"};
const Text findTip{"editor.findTip", "Find ({mod} F)", "Rechercher ({mod} F)"};
const Text replaceTip{"editor.replaceTip", "Replace ({mod} H)", "Remplacer ({mod} H)"};
const Text wordWrap{"editor.wordWrap", "Word wrap", "Retour à la ligne"};
const Text editorTheme{"editor.editorTheme", "Editor theme", "Thème de l'éditeur"};
const Text appTheme{"editor.appTheme", "Application theme", "Thème de l'application"};
const Text unsaved{"editor.unsaved", "Unsaved", "Non enregistré"};
const Text noFileOpen{"editor.noFileOpen", "No file open", "Aucun fichier ouvert"};
// This hint assumes a tree to pick from, which an editor session provides; noFileWithoutSession
// points to the file manager or to dropping a file instead.
const Text noFileWithSession{"editor.noFileWithSession", "Pick a file in the tree, or right-click a folder.",
                             "Choisissez un fichier dans l'arborescence, ou faites un clic droit sur un dossier."};
const Text noFileWithoutSession{"editor.noFileWithoutSession", "Open a file from the file manager, or drop one here.",
                                "Ouvrez un fichier depuis le gestionnaire de fichiers, ou déposez-en un ici."};
const Text download{"editor.download", "Download", "Télécharger"};
const Text readOnlyBadge{"editor.readOnlyBadge", "Read only", "Lecture seule"};
const Text lineColumn{"editor.lineColumn", "Line {line}, col. {column}", "Ligne {line}, col. {column}"};
const Text tabs{"editor.tabs", "Tabs", "Tabulations"};
const Text spaces{"editor.spaces", "{count} spaces", "{count} espaces"};
const Text find{"editor.find", "Find", "Rechercher"};
const Text replace{"editor.replace", "Replace", "Remplacer"};
const Text replaceAll{"editor.replaceAll", "Replace all", "Tout remplacer"};
const Text matchCase{"editor.matchCase", "Match case", "Respecter la casse"};
const Text regularExpression{"editor.regularExpression", "Regular expression", "Expression régulière"};
const Text noResults{"editor.noResults", "No results", "Aucun résultat"};
const Text previous{"editor.previous", "Previous", "Précédent"};
const Text next{"editor.next", "Next", "Suivant"};
const Text couldNotOpen{"editor.couldNotOpen", "Could not open “{name}”: {error}",
                        "Impossible d'ouvrir « {name} » : {error}"};
const Text noFolderOpen{"editor.noFolderOpen", "No folder open", "Aucun dossier ouvert"};
// Refers to the sidebar tab by its label, so a new wording for sidebarExplorer has to be repeated
// here in both languages.
const Text pickSource{
    "editor.pickSource", "Pick a source in the Explorer: a folder of this computer, a recent folder or a server.",
    "Choisissez une source dans l'Explorateur : un dossier de cet ordinateur, un dossier récent ou un serveur."};
const Text terminalOpened{"editor.terminalOpened", "A terminal session was opened on {title} to carry the editor.",
                          "Une session terminal a été ouverte sur {title} pour porter l'éditeur."};
const Text closeSessionTitle{"editor.closeSessionTitle", "Close the editor session?", "Fermer la session éditeur ?"};
// The "(s)" lets one wording serve one file or several, so no plural form has to be chosen.
const Text closeSessionBody{"editor.closeSessionBody", "{count} unsaved file(s) will be lost.",
                            "{count} fichier(s) non enregistré(s) seront perdus."};
const Text openLocalFolder{"editor.openLocalFolder", "Open a local folder in the editor",
                           "Ouvrir un dossier local dans l'éditeur"};
const Text railHint{"editor.railHint", "Code editor", "Éditeur de code"};
const Text newEditorSessionItem{"editor.newSession", "New editor session", "Nouvelle session éditeur"};
const Text openFile{"editor.openFile", "Open the file", "Ouvrir le fichier"};
const Text openWithFolder{"editor.openWithFolder", "Open with its folder (tree)",
                          "Ouvrir avec son dossier (arborescence)"};
const Text openFolderInEditorItem{"editor.openFolderInEditor", "Open in the editor (tree)",
                                  "Ouvrir dans l'éditeur (arborescence)"};
const Text movedToTrash{"editor.movedToTrash", "“{name}” moved to the trash", "« {name} » mis à la corbeille"};
const Text pathCopied{"editor.pathCopied", "Path copied", "Chemin copié"};
// The editor.tree prefix keeps these entries apart from others with the same short word:
// editor.tree.open exists beside editor.open, and editor.tree.filter beside editor.servers.filter.
// Either of a pair can be reworded without touching the other.
const Text treeOpen{"editor.tree.open", "Open in editor", "Ouvrir dans l'éditeur"};
const Text treeNewFile{"editor.tree.newFile", "New file", "Nouveau fichier"};
const Text treeNewFolder{"editor.tree.newFolder", "New folder", "Nouveau dossier"};
const Text treeSetRoot{"editor.tree.setRoot", "Set as root", "Définir comme racine"};
const Text treeRename{"editor.tree.rename", "Rename", "Renommer"};
const Text treeTrash{"editor.tree.trash", "Move to trash", "Mettre à la corbeille"};
const Text treeCopyPath{"editor.tree.copyPath", "Copy path", "Copier le chemin"};
const Text railEntryLabel{"editor.railEntryLabel", "Editor · {title}", "Éditeur · {title}"};
const Text treeShowInFileManager{"editor.tree.showInFileManager", "Show in the file manager",
                                 "Afficher dans le gestionnaire de fichiers"};
const Text treeReveal{"editor.tree.reveal", "Reveal in Files", "Révéler dans Fichiers"};
const Text treeOpenInBrowser{"editor.tree.openInBrowser", "Open in the browser", "Ouvrir dans le navigateur"};
const Text treeFilter{"editor.tree.filter", "Filter", "Filtrer"};
const Text treeRefresh{"editor.tree.refresh", "Refresh", "Actualiser"};
const Text treeLoading{"editor.tree.loading", "Loading", "Chargement"};
const Text treeError{"editor.tree.error", "Error", "Erreur"};
const Text treeEmpty{"editor.tree.empty", "Empty folder", "Dossier vide"};

const Text folderGone{"editor.folderGone", "This folder no longer exists: {path}", "Ce dossier n'existe plus : {path}"};
const Text openAFolderEllipsis{"editor.openAFolderEllipsis", "Open a folder…", "Ouvrir un dossier…"};
const Text openLabel{"editor.open", "Open", "Ouvrir"};
const Text openFileManager{"editor.openFileManager", "Open the file manager", "Ouvrir le gestionnaire de fichiers"};
// The file name itself is translated, though both keep the .txt ending. Code that compares a name
// with only one of the two would miss the other language's.
const Text untitledName{"editor.untitledName", "untitled.txt", "sans-titre.txt"};
const Text sidebarExplorer{"editor.sidebar.explorer", "Explorer", "Explorateur"};
const Text sidebarServers{"editor.sidebar.servers", "Servers", "Serveurs"};
// A name, so it is the same in both languages.
const Text sidebarGithub{"editor.sidebar.github", "GitHub", "GitHub"};
const Text openAFolder{"editor.sources.openAFolder", "Open a folder", "Ouvrir un dossier"};
// French puts a space before the colon, which is why the colon is part of the wording and not
// added by the code that supplies {name}.
const Text localOpenFolder{"editor.sources.localOpenFolder", "{name}: open a folder…", "{name} : ouvrir un dossier…"};
const Text recentFolders{"editor.sources.recentFolders", "Recent folders", "Dossiers récents"};
const Text noHostInVault{"editor.sources.noHost", "No host in the vault: add one in the Parc.",
                         "Aucun hôte dans le coffre : ajoutez-en un dans le Parc."};
const Text serversFilter{"editor.servers.filter", "Filter", "Filtrer"};
const Text thisComputer{"editor.servers.thisComputer", "This computer", "Cet ordinateur"};
// The French "Aucun" is masculine to agree with "groupe", so this entry does not suit the absence
// of something feminine.
const Text noGroup{"editor.servers.noGroup", "None", "Aucun"};
// The key is spelled "favorites" while the constant and the English text have "favourites", so a
// search for one spelling misses the other. This key is also the start of editor.favorites.remove:
// keys have to be handled as whole strings, not as a tree whose nodes hold either a text or
// children.
const Text favourites{"editor.favorites", "Favourites", "Favoris"};
const Text removeFromFavourites{"editor.favorites.remove", "Remove from favourites", "Retirer des favoris"};

// The same words as openLocalFolder plus an ellipsis, under a key of its own; a rewording should
// touch both.
const Text openLocalFolderEllipsis{"editor.openLocalFolderEllipsis", "Open a local folder in the editor…",
                                   "Ouvrir un dossier local dans l'éditeur…"};

// Reads as a run that could not take place, which the French says outright. A program that did run
// and ended is described by exitCode, for example "exit 2".
const Text runFailed{"editor.runFailed", "Run failed", "Exécution impossible"};
const Text runningText{"editor.running", "Running…", "Exécution…"};
const Text noOutput{"editor.noOutput", "No output", "Aucune sortie"};
// This text, exitCode and interrupted start in lower case, so they read as notes within a line and
// not as messages of their own.
const Text outputTruncated{"editor.outputTruncated", "output truncated", "sortie tronquée"};
const Text exitCode{"editor.exitCode", "exit {code}", "code {code}"};
const Text interrupted{"editor.interrupted", "interrupted", "interrompu"};
// The wording is plain "Run" despite the constant's name and, unlike run above, it takes no runner
// or shortcut.
const Text runAgain{"editor.runAgain", "Run", "Exécuter"};
const Text localTerminalNeeded{"editor.localTerminalNeeded", "A local terminal is needed to run here",
                               "Un terminal local est nécessaire pour exécuter ici"};

const Text changeFolder{"editor.folderMenu.change", "Change folder…", "Changer de dossier…"};
const Text pinFolder{"editor.folderMenu.pin", "Pin this folder", "Épingler ce dossier"};
const Text closeFolder{"editor.folderMenu.close", "Close the folder", "Fermer le dossier"};
// The question that saveOnDevice and saveOnHost answer. {label} tells the user which host is
// meant, while the device needs no name.
const Text saveWhere{"editor.saveWhere", "Save where?", "Enregistrer où ?"};
const Text saveOnDevice{"editor.saveWhere.local", "Save on this device…", "Enregistrer sur cet appareil…"};
const Text saveOnHost{"editor.saveWhere.host", "Save on {label}", "Enregistrer sur {label}"};
// Concerns the editor component itself; a single file that fails to open has couldNotOpen, with
// its name and error.
const Text cannotLoadEditor{"editor.cannotLoad", "The code editor cannot be loaded",
                            "L'éditeur de code ne peut pas être chargé"};

}  // namespace quorindal::editor_texts
