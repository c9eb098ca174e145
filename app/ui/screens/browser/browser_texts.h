/*
 * Declares the browser's strings so that other code can use them by name, while their keys and
 * wordings are defined once in the matching source file. A new string needs a declaration here and
 * a definition there.
 */
#pragma once

// The browser's texts, English and French.

#include "l10n/text.h"

namespace quorindal::browser_texts {

// Without extern, each of these lines would define a separate constant with internal linkage in
// every source file that includes the header.
extern const Text noPage;
extern const Text noPageBody;
extern const Text newTab;
extern const Text noEngine;
extern const Text openExternal;
extern const Text closeTab;
extern const Text back;
extern const Text forward;
extern const Text stop;
extern const Text reload;
extern const Text addressHint;
extern const Text bookmarks;
extern const Text history;
extern const Text responsive;
extern const Text find;
extern const Text moreActions;
extern const Text addBookmark;
extern const Text removeBookmark;
extern const Text noBookmarks;
extern const Text noHistory;
extern const Text clearHistory;
extern const Text copyAddress;
extern const Text addressCopied;
extern const Text schemeAuto;
extern const Text schemeLight;
extern const Text schemeDark;
extern const Text pageAppearance;
extern const Text zoomIn;
extern const Text zoomOut;
extern const Text zoomReset;
extern const Text clearCookies;
extern const Text clearCache;
extern const Text close;
extern const Text rotate;
extern const Text mobileAgent;
extern const Text phone;
extern const Text tablet;
extern const Text laptop;
extern const Text custom;
extern const Text railHint;

}  // namespace quorindal::browser_texts
