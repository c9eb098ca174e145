#include "ui/app/desktop_texts.h"

namespace quorindal::desktop_texts {

const Text quitTitle{"desktop.quitTitle", "Quit Quorindal?", "Quitter Quorindal ?"};
const Text quitCancel{"desktop.quitCancel", "Cancel", "Annuler"};
const Text quitConfirm{"desktop.quitConfirm", "Quit Quorindal", "Quitter Quorindal"};
const CountedText unsavedFiles{
    "desktop.unsavedFiles",
    {.one = "One modified file is not saved.", .other = "{count} modified files are not saved."},
    {.one = "Un fichier modifié n'est pas enregistré.", .other = "{count} fichiers modifiés ne sont pas enregistrés."}};
const CountedText unprotectedSessions{"desktop.unprotectedSessions",
                                      {.one = "One session without a multiplexer will be cut.",
                                       .other = "{count} sessions without a multiplexer will be cut."},
                                      {.one = "Une session sans multiplexeur sera coupée.",
                                       .other = "{count} sessions sans multiplexeur seront coupées."}};

}  // namespace quorindal::desktop_texts
