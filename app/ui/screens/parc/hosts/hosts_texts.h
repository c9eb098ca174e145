/*
 * Declares the shared constants through which screens name a message instead of writing its
 * wording in place. Each is extern, so every file that includes this refers to the same object,
 * defined once in the matching source file. A new text needs both a declaration here and a
 * definition there; a declaration alone compiles but fails to link once used.
 */
#pragma once

// The texts of the hosts list, the host editor and its access paths.

#include "l10n/text.h"

namespace quorindal::hosts_texts {

// The list
extern const CountedText hostCount;
// Short names such as name, key, user and port are easily hidden by a local variable, so qualify
// them with hosts_texts.
extern const Text name;
extern const Text address;
extern const Text identity;
extern const Text tags;
extern const Text lastSession;
extern const Text hostSpecificCredentials;
extern const Text ungrouped;
extern const Text groups;
extern const Text groupOptions;
extern const Text newGroup;
extern const Text newHost;
extern const Text noHosts;
extern const Text noHostsBody;
extern const Text noResult;
// Takes {query}.
extern const Text nothingMatches;
extern const Text connect;
// Takes {count}, though it is a plain Text with one wording per language.
extern const Text deleteItemsTitle;
extern const CountedText openHere;
extern const CountedText keptSessions;
extern const Text sessionOnDevices;  // {devices}
extern const Text deviceOffline;
extern const Text deviceOfflineSeen;  // {when}
extern const Text newTerminal;
extern const Text deviceHostOffline;  // {label}
extern const Text deviceHostNoRelay;  // {label}

// The editor
extern const Text saveLabel;
extern const Text group;
extern const Text manageGroups;
extern const Text savedIdentity;
extern const Text user;
extern const Text password;
extern const Text key;
extern const Text addTag;
extern const Text terminal;
extern const Text persistence;
extern const Text persistenceAuto;
extern const Text terminalPalette;
extern const Text defaultPalette;
extern const Text startupSnippet;
extern const Text portRange;

// Access paths
extern const Text accessPaths;
extern const Text accessPathsExplanation;
extern const Text label;
extern const Text labelHint;
extern const Text port;
extern const Text primary;
extern const Text removePath;
extern const Text addPath;
extern const Text keptNote;

// The host that stands for this computer
extern const Text localHostManaged;
extern const Text localTerminalSharing;

}  // namespace quorindal::hosts_texts
