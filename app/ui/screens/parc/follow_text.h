#pragma once

// A text of an open editor or inspector that follows a switch of language in place.

#include "l10n/localization_scope.h"
#include "l10n/text.h"

#include <functional>

namespace quorindal {

// Gives `widget` the text through `set` (a setter such as &VoButton::setLabel) now and in each
// new language; `text` is one of the catalogue's texts, which live as long as the program.
template <class W, class Set>
W* followText(W* widget, const Text& text, Set set) {
  followLanguage(widget, [widget, &text, set](const AppLocalizations& t) { std::invoke(set, widget, t.text(text)); });
  return widget;
}

}  // namespace quorindal
