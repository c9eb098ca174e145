/*
 * Declares the wording of the data screens as named constants. The entries are extern objects, so
 * including the header makes no copies, and one source file has to define each entry that is used
 * or the link fails. A view passes an entry to the text() of the AppLocalizations object it works
 * with and gets back a string to show. Code that must follow a change of language therefore keeps
 * the entry and asks again, as the empty state in data_views.cpp does, instead of storing the
 * string.
 */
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
// Serves twice in the empty state that replaces a table tab: as its title and as the label of its
// button. New wording has to read well in both places.
extern const Text pickTable;
extern const Text pickTableBody;

// The schema tree.
extern const Text loading;
// The grid falls back to this for a result that has columns but no rows. A result without columns
// falls back to noResult, and an emptyText in the grid's options replaces both.
extern const Text emptyTable;
// A CountedText, unlike its neighbours: the definition must have the same type as the declaration,
// so changing one means changing the other.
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

// The connection editor, the console and the users and structure views.
extern const Text pickConnection;
extern const Text connectToBrowse;
extern const Text editConnection;
extern const Text editorSubtitle;
extern const Text copySuffix;
extern const Text fieldName;
extern const Text fieldEngine;
extern const Text fieldHost;
extern const Text fieldPort;
extern const Text fieldUser;
extern const Text fieldPassword;
extern const Text fieldDatabase;
extern const Text fieldDatabaseHelp;
extern const Text directConnection;
extern const Text tunnelHelp;
extern const Text fieldTls;
extern const Text caBundle;
extern const Text caBundleHelp;
extern const Text editorTags;
extern const Text editorAddTag;
extern const Text fieldRequired;
extern const Text portRange;
extern const Text editorTest;
extern const Text editorCancel;
extern const Text editorSave;
extern const Text connectionSucceeded;
extern const Text hostKeyUnknown;
extern const Text consoleHistory;
extern const Text consoleRun;
extern const Text consoleStop;
extern const Text consoleHint;
extern const Text consoleNoResult;
extern const CountedText consoleRows;
extern const CountedText consoleAffected;
extern const Text consoleRowsAndTime;
extern const Text columnName;
extern const Text columnType;
extern const Text columnNull;
extern const Text columnKey;
extern const Text columnDefault;
extern const Text columnExtra;
extern const Text usersTitle;
extern const Text usersCount;
extern const Text usersRefresh;
extern const Text newUser;
extern const Text deleteUser;
extern const Text usersDelete;
extern const Text losesAccess;
extern const Text userDeleted;
extern const Text userCreated;
extern const Text usersGenerate;
extern const Text noGrant;
extern const Text grantOn;
extern const Text grantOnDatabase;
extern const Text superBadge;
extern const Text queryTab;

}  // namespace quorindal::data_texts
