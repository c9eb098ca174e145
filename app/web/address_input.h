#pragma once

// What typed address-bar text means: the URL to load, and whether the palette should offer it
// as a web address at all. Pure functions of the text.

#include <QString>

namespace quorindal {

// The web-search query address the typed words are appended to (a build-time setting).
QString webSearchAddress();

// The URL to load for typed text: kept with a scheme or "about:", "data:", "javascript:";
// local hosts get "http://", other dotted names "https://"; anything else (or text with a
// space) becomes a web search. "" for blank text.
QString normalizeUrlInput(const QString& text);

// Stricter: the palette offers a web row only for these.
bool looksLikeWebAddress(const QString& text);

}  // namespace quorindal
