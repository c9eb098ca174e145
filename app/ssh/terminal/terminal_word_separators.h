#pragma once

#include <QSet>

namespace quorindal {

// The code units that end a word when the user double-clicks in any terminal the engine
// creates: white space, quotes, brackets and shell punctuation, plus NUL. Paths, URLs and
// host names ("/", ".", ":", "-", "_", "@") stay one word.
const QSet<char16_t>& terminalWordSeparators();

}  // namespace quorindal
