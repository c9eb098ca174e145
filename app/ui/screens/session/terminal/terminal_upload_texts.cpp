/*
 * Defines the wording for dropping files onto a terminal and for sending files into one, each as a
 * dotted identifier followed by the English and the French text.
 */
#include "ui/screens/session/terminal/terminal_upload_texts.h"

namespace quorindal::terminal_upload_texts {

// A const object at namespace scope is private to its source file by default; the extern
// declarations in the included header are what let other files link to these.
const Text dropLocal{"terminalUpload.dropLocal", "Drop the files: their paths land on the command line",
                     "Déposez les fichiers : leurs chemins arrivent sur la ligne de commande"};
const Text dropRemote{"terminalUpload.dropRemote",
                      "A local path means nothing on a remote host: send the file from the file manager",
                      "Un chemin local ne veut rien dire sur un hôte distant : envoyez le fichier depuis le "
                      "gestionnaire"};
const Text connectFirst{"terminalUpload.connectFirst", "Connect the session before sending a file",
                        "Connectez la session avant d'envoyer un fichier"};
// {error} marks where the failure's message goes, so both languages have to spell it the same way.
const Text couldNotSend{"terminalUpload.couldNotSend", "Could not send: {error}", "Envoi impossible : {error}"};
// The singular names no number in either language, so {count} stands in the plural forms alone.
const CountedText sent{
    "terminalUpload.sent",
    {.one = "File sent to the home directory", .other = "{count} files sent to the home directory"},
    {.one = "Fichier envoyé dans le dossier personnel", .other = "{count} fichiers envoyés dans le dossier personnel"}};
const Text sheetTitle{"terminalUpload.sheetTitle", "Send a file to the terminal",
                      "Envoyer un fichier dans le terminal"};
const Text sheetSubtitle{"terminalUpload.sheetSubtitle",
                         "Placed in the home directory of the host, its path is written on the command line",
                         "Déposé dans le dossier personnel de l'hôte, son chemin s'écrit sur la ligne de commande"};
const Text fromPhotos{"terminalUpload.fromPhotos", "From Photos", "Depuis Photos"};
const Text fromFiles{"terminalUpload.fromFiles", "From Files", "Depuis Fichiers"};

}  // namespace quorindal::terminal_upload_texts
