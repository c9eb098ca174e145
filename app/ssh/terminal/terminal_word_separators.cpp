/*
 * Builds one shared set of word-ending code units on the first call; later calls return the same
 * reference.
 */
#include "ssh/terminal/terminal_word_separators.h"

namespace quorindal {

const QSet<char16_t>& terminalWordSeparators() {
  static const QSet<char16_t> separators{u' ', u'\t', u'"', u'\'', u'`', u'(', u')', u'[', u']', u'{',
                                         u'}', u'<',  u'>', u',',  u';', u'|', u'&', u'=', u'\0'};
  return separators;
}

}  // namespace quorindal
