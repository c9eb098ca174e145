#pragma once

// Pieces the vault screens share: the centred scrolling column they stand in, the product
// header, wrapped texts in a token style, the framed warning and a row of buttons at the right.

#include "l10n/follow_text.h"
#include "ui/widgets/vo_text.h"

#include <QScrollArea>
#include <QString>

#include <functional>
#include <initializer_list>

class QBoxLayout;
class QVBoxLayout;

namespace quorindal {

// A column at most `maxWidth` logical pixels wide, centred, scrolling when taller than its place.
class CentredColumn : public QScrollArea {
  Q_OBJECT

 public:
  explicit CentredColumn(int maxWidth, QWidget* parent = nullptr);
  QVBoxLayout* column() const { return column_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int maxWidth_;
  QVBoxLayout* column_;
};

// A text in `style` that wraps within its width.
VoText* wrappedText(const QString& text, VoText::StyleOf style, QWidget* parent = nullptr);
// The same showing one of the catalogue's texts in the language in effect, at each switch again.
VoText* wrappedText(const Text& text, VoText::StyleOf style, QWidget* parent = nullptr);
// A one-line text in `style` showing one of the catalogue's texts, at each switch again.
VoText* followedText(const Text& text, VoText::StyleOf style, QWidget* parent = nullptr);
// The same in the danger colour, hidden while empty.
VoText* errorText(QWidget* parent = nullptr);
void showError(VoText* text, const QString& message);
// The product name in lower case and the brand mark.
QWidget* productHeader(QWidget* parent = nullptr);
// A framed box holding `text` in small type, the frame in the danger colour when `danger`.
QWidget* framedNote(Words words, bool danger, QWidget* parent = nullptr);
QWidget* framedNote(const Text& text, bool danger, QWidget* parent = nullptr);
// The widgets in one row, pushed to the right.
QBoxLayout* rightAlignedRow(std::initializer_list<QWidget*> widgets);
// In each new language a built dialog says its state's texts again through `retell` (call it
// last in the constructor) and takes the height its texts need.
void retellInEachLanguage(QWidget* dialog, std::function<void()> retell);
// A thin line in the line colour.
QWidget* hairline(QWidget* parent = nullptr);

}  // namespace quorindal
