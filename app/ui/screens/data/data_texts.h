#pragma once

#include "l10n/text.h"

namespace quorindal::data_texts {

extern const Text railHint;
extern const Text connections;
extern const Text noConnections;
extern const Text connect;
extern const Text disconnect;
extern const Text connecting;
extern const Text ready;
extern const Text failed;
extern const Text notConnected;
extern const Text databases;
extern const Text tables;
extern const Text noTables;
extern const Text estimatedRows;
extern const Text pickConnection;
extern const Text connectToBrowse;

}  // namespace quorindal::data_texts
