/*
 * Holds the wording of the connection log: the item count, the column titles, the empty state, the
 * question before clearing and the error message. Each constant carries a key, then the English
 * text, then the French one. Callers hand the constant to AppLocalizations, which returns the
 * wording to show.
 */
#include "ui/screens/parc/logs/log_texts.h"

namespace quorindal::log_texts {

// The number takes the place of {count}: in English, 1 gives "1 item" and 5 gives "5 items".
const CountedText itemCount{"parc.logs.itemCount",
                            {.one = "{count} item", .other = "{count} items"},
                            {.one = "{count} élément", .other = "{count} éléments"}};
const Text clear{"parc.logs.clear", "Clear", "Effacer"};
const Text clearTitle{"parc.logs.clearTitle", "Clear the local log?", "Effacer le journal local ?"};
const Text cancel{"parc.logs.cancel", "Cancel", "Annuler"};
const Text emptyTitle{"parc.logs.emptyTitle", "No events", "Aucun événement"};
const Text emptyBody{"parc.logs.emptyBody",
                     "Connections, reconnections and failures are logged on this device, without secrets.",
                     "Les connexions, reconnexions et échecs sont journalisés sur cet appareil, sans secret."};
const Text date{"parc.logs.date", "Date", "Date"};
const Text event{"parc.logs.event", "Event", "Événement"};
const Text address{"parc.logs.address", "Address", "Adresse"};
const Text detail{"parc.logs.detail", "Detail", "Détail"};
const Text host{"parc.logs.host", "Host", "Hôte"};
const Text logs{"parc.logs.logs", "Logs", "Journaux"};
const Text localNote{"parc.logs.localNote", "Local log, never synced, no secrets.",
                     "Journal local, jamais synchronisé, sans secret."};
// The name in braces must match the "detail" argument that confirmClear passes with the error's
// message, in both languages.
const Text somethingWentWrong{"parc.logs.somethingWentWrong", "Something went wrong: {detail}",
                              "Une erreur est survenue : {detail}"};

}  // namespace quorindal::log_texts
