/*
 * Declares the texts as extern, because a const at namespace scope would otherwise be local to
 * each source file; the files that include this share one definition.
 */
#pragma once

// The texts of the snippets section and its editor.

#include "l10n/text.h"

namespace quorindal::snippet_texts {

extern const CountedText itemCount;
extern const Text newSnippet;
extern const Text emptyTitle;
extern const Text emptyBody;
extern const Text name;
extern const Text script;
extern const Text tags;
extern const Text run;
extern const Text addTag;
extern const Text required;
extern const Text save;
extern const Text cancel;
extern const Text deleteLabel;
extern const Text unsavedChanges;
extern const Text deleteTitle;
extern const Text noUsableSession;

}  // namespace quorindal::snippet_texts
