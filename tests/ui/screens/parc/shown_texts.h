#pragma once

#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_text.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace quorindal::test {

// The texts `root` shows: its lines, its paragraphs and the names of its controls.
inline QStringList shownTexts(QWidget* root) {
  QStringList texts;
  for (VoText* text : root->findChildren<VoText*>()) {
    if (text->isVisible()) texts << text->text();
  }
  for (QLabel* label : root->findChildren<QLabel*>()) {
    if (label->isVisible()) texts << label->text();
  }
  for (VoInteractive* control : root->findChildren<VoInteractive*>()) {
    if (control->isVisible()) texts << control->semanticLabel();
  }
  return texts;
}

}  // namespace quorindal::test
