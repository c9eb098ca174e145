#pragma once

#include "ssh/files/remote_document.h"

#include <QString>

namespace quorindal {

// Re-indents a whole document from the structure of its text: a line-based heuristic that only
// ever changes leading and trailing blanks, never moves text between lines. Brackets for C-like
// languages, tags for markup, keyword blocks for shell, Ruby, Lua and Elixir, and the existing
// nesting re-expressed in the new unit for indentation-structured text.
class CodeFormat {
 public:
  static bool supports(const QString& languageId);
  // The text unchanged for a language it does not support. CR LF line ends stay CR LF.
  static QString reindent(const QString& text, const QString& languageId, const IndentStyle& indent);
};

}  // namespace quorindal
