#pragma once

#include "l10n/text.h"

namespace quorindal::data_texts {

extern const Text railHint;

// The connections pane and the screen.
extern const Text connections;
extern const Text newConnection;
extern const Text noConnectionBody;
extern const Text pickConnectionTitle;
extern const Text pickConnectionBody;
extern const Text noConnectionTitle;
extern const Text viaSsh;

// The connection menu and the workspace header.
extern const Text connect;
extern const Text disconnect;
extern const Text edit;
extern const Text duplicate;
extern const Text remove;
extern const Text back;
extern const Text connecting;
extern const Text connectionFailed;
extern const Text retry;
extern const Text sshTunnel;
extern const Text pickTable;
extern const Text pickTableBody;

// The schema tree.
extern const Text loading;
extern const Text emptyTable;
extern const CountedText tableCount;
extern const Text estimatedRows;

// The workspace's tabs.
extern const Text tabData;
extern const Text tabStructure;
extern const Text tabQuery;
extern const Text tabUsers;

// The data actions.
extern const Text connectionSaved;
extern const Text deleteConnectionTitle;
extern const Text deleteConnectionBody;
extern const Text cancel;
extern const Text deleteLabel;

// The data grid.
extern const Text noResult;

// The table view and the new-row dialog.
extern const Text whereHint;
extern const Text clear;
extern const Text refresh;
extern const Text addRow;
extern const Text deleteRow;
extern const Text readOnly;
extern const Text previousPage;
extern const Text nextPage;
extern const Text range;
extern const Text copy;
extern const Text copied;
extern const Text deleteRowBody;
extern const Text keyPart;
extern const Text keyJoin;
extern const Text cellSaved;
extern const Text rowDeleted;
extern const Text rowAdded;
extern const Text noRowChanged;
extern const Text manyRowsChanged;
extern const Text save;

}  // namespace quorindal::data_texts
