#pragma once

// File names from elsewhere (a server's listing) are any bytes their owner chose: control
// characters, and the invisible characters that steer the direction of text, with which
// "gpj.exe" preceded by U+202E reads as "exe.jpg". These show and offer them safely.

#include <QString>

namespace quorindal {

// The name as a list or a path bar shows it: control characters (C0, DEL, C1, the line and
// paragraph separators) and the direction controls written as escapes ("\x1b", "\u202e"), the
// whole isolated (FSI … PDI) so that its direction neither takes over nor takes from the text
// beside it.
QString shownFileName(const QString& name);

// A name to propose when saving a received file here: the same characters left out, as are
// "/" and surrounding spaces; never empty, "." or "..".
QString cleanedFileName(const QString& name);

}  // namespace quorindal
