#pragma once

#include <QByteArray>

namespace quorindal {

// Scintilla counts a line's places in UTF-8 bytes, Qt in UTF-16 units; these two are the only
// conversions between them. A place inside a character (a byte inside a multi-byte sequence,
// a unit between an emoji's two surrogates) moves back to the start of that character.
int utf8OffsetOf(const QByteArray& lineUtf8, int utf16Column);
int utf16ColumnOf(const QByteArray& lineUtf8, int utf8Offset);

}  // namespace quorindal
