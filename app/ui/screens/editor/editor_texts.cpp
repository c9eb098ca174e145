#include "ui/screens/editor/editor_texts.h"

namespace quorindal::editor_texts {

const Text readOnlyNoPermission{"editor.readOnlyNoPermission", "Read only: no write permission on this file",
                                "Lecture seule : pas de droit d'écriture sur ce fichier"};
const Text readOnlyLatin1{"editor.readOnlyLatin1", "Read only: non UTF-8 encoding",
                          "Lecture seule : encodage non UTF-8"};
const Text readOnlyBinary{"editor.readOnlyBinary", "Binary file: no editing, download available",
                          "Fichier binaire : pas d'édition, téléchargement possible"};
const Text readOnlyTooLarge{"editor.readOnlyTooLarge", "File too large for the editor (5 MB limit), download available",
                            "Fichier trop volumineux pour l'éditeur (limite 5 Mo), téléchargement possible"};
const Text saveRefused{"editor.saveRefused", "Save refused: {error}", "Enregistrement refusé : {error}"};

}  // namespace quorindal::editor_texts
