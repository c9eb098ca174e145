#pragma once

// A text of an open screen, editor or dialog that follows a switch of language in place.

#include "l10n/localization_scope.h"
#include "l10n/text.h"

#include <functional>

namespace quorindal {

// What a text says in a language: a screen keeps it to say it again at each switch.
using Words = std::function<QString(const AppLocalizations&)>;

// The words of one of the catalogue's texts, which live as long as the program.
inline Words wordsOf(const Text& text) {
  return [&text](const AppLocalizations& t) { return t.text(text); };
}

// Words that are the same in every language (a name, a path, an example).
inline Words sameWords(QString text) {
  return [text = std::move(text)](const AppLocalizations&) { return text; };
}

// Gives `widget` the text through `set` (a setter such as &VoButton::setLabel) now and in each
// new language; `text` is one of the catalogue's texts.
template <class W, class Set>
W* followText(W* widget, const Text& text, Set set) {
  followLanguage(widget, [widget, &text, set](const AppLocalizations& t) { std::invoke(set, widget, t.text(text)); });
  return widget;
}

// The same with words of the caller's (a text with placeholders, several texts joined).
template <class W, class Set>
W* followWords(W* widget, Words words, Set set) {
  followLanguage(widget, [widget, words = std::move(words), set](const AppLocalizations& t) {
    std::invoke(set, widget, words(t));
  });
  return widget;
}

// For a view that keeps the catalogue it shows in `shown` (a member of `widget`): after each
// switch to another language, `shown` is the new catalogue and `retranslate` puts its texts in
// place, so what was typed and the focus stay.
inline void followCatalogue(QWidget* widget, const AppLocalizations*& shown, std::function<void()> retranslate) {
  followLanguage(widget, [&shown, retranslate = std::move(retranslate)](const AppLocalizations& now) {
    if (&now == shown) return;
    shown = &now;
    retranslate();
  });
}

}  // namespace quorindal
