#pragma once

// The texts of the code editor.

#include "l10n/text.h"

namespace quorindal::editor_texts {

extern const Text readOnlyNoPermission;
extern const Text readOnlyLatin1;
extern const Text readOnlyBinary;
extern const Text readOnlyTooLarge;
extern const Text saveRefused;
extern const Text saved;
extern const Text linkDownMessage;
extern const Text draftNeedsFolder;
extern const Text nameExists;
extern const Text overwrite;
extern const Text closeUnsavedTitle;
extern const Text closeUnsavedBody;
extern const Text closeWithoutSaving;
extern const Text indentAlreadyRight;
extern const Text reindented;
extern const Text conflictTitle;
extern const Text conflictBody;
extern const Text cancel;
extern const Text saveAsEllipsis;
extern const Text reload;
extern const Text saveAsTitle;
extern const Text saveAsHelp;
extern const Text save;
extern const Text goToLineTitle;
extern const Text lineNumber;
extern const Text backToTerminal;
extern const Text close;
extern const Text folderTree;
extern const Text run;
extern const Text noRunner;
extern const Text debug;
extern const Text noDebugger;
extern const Text reindent;
extern const Text reindentUnsupported;
extern const Text undo;
extern const Text redo;
extern const Text saveTip;
extern const Text findTip;
extern const Text replaceTip;
extern const Text wordWrap;
extern const Text editorTheme;
extern const Text appTheme;
extern const Text unsaved;
extern const Text noFileOpen;
extern const Text noFileWithSession;
extern const Text noFileWithoutSession;
extern const Text download;
extern const Text readOnlyBadge;
extern const Text lineColumn;
extern const Text tabs;
extern const Text spaces;
extern const Text find;
extern const Text replace;
extern const Text replaceAll;
extern const Text matchCase;
extern const Text regularExpression;
extern const Text noResults;
extern const Text previous;
extern const Text next;
extern const Text couldNotOpen;
extern const Text noFolderOpen;
extern const Text pickSource;
extern const Text terminalOpened;
extern const Text closeSessionTitle;
extern const Text closeSessionBody;
extern const Text openLocalFolder;
extern const Text railHint;
extern const Text movedToTrash;
extern const Text pathCopied;
extern const Text treeOpen;
extern const Text treeNewFile;
extern const Text treeNewFolder;
extern const Text treeSetRoot;
extern const Text treeRename;
extern const Text treeTrash;
extern const Text treeCopyPath;
extern const Text treeReveal;
extern const Text treeOpenInBrowser;
extern const Text treeFilter;
extern const Text treeRefresh;
extern const Text treeLoading;
extern const Text treeError;
extern const Text treeEmpty;
extern const Text newEditorSessionItem;
extern const Text openFile;
extern const Text openWithFolder;
extern const Text openFolderInEditorItem;

}  // namespace quorindal::editor_texts
