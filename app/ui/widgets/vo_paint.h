#pragma once

#include "ui/theme/vo.h"

#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractScrollArea;
class QWidget;

namespace quorindal {

// Drawing helpers shared by the controls. Every text is drawn as plain text: no markup and
// no mnemonic "&", since labels often come from outside (host names, page titles).

// Width of `text` in `style`.
qreal voTextWidth(const QString& text, const VoTextStyle& style);
// Height of one line of `style`, extra line height included.
qreal voLineHeight(const VoTextStyle& style);

// One line, cut with an ellipsis to the rect's width, vertically centred in the rect.
void voDrawLine(QPainter& painter, const QRectF& rect, const QString& text, const VoTextStyle& style,
                Qt::Alignment horizontal = Qt::AlignLeft);

// Wrapped text laid out from the rect's top; at most `maxLines` lines (0: no limit), the last
// one cut with an ellipsis when the text is longer. Returns the height used.
qreal voDrawWrapped(QPainter* painter, const QRectF& rect, const QString& text, const VoTextStyle& style,
                    int maxLines = 0, Qt::Alignment horizontal = Qt::AlignLeft);
// The height voDrawWrapped would use for `width`.
qreal voWrappedHeight(const QString& text, const VoTextStyle& style, qreal width, int maxLines = 0);
// The lines voDrawWrapped shows, and drawing them: for a widget that keeps them between its
// layout and its paint (shaping a paragraph costs far more than drawing its lines).
QStringList voWrapLines(const QString& text, const VoTextStyle& style, qreal width, int maxLines = 0);
void voDrawLines(QPainter& painter, const QRectF& rect, const QStringList& lines, const VoTextStyle& style,
                 Qt::Alignment horizontal = Qt::AlignLeft);
// Goes up each time the fonts the application can use change (a family registered later):
// text measured before may measure otherwise now.
int voFontsGeneration();

// A rounded box with an optional fill and a border drawn inside its edge.
void voDrawBox(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& border = QColor(),
               qreal borderWidth = 1);

// The keyboard focus ring: a 2-pixel accent border inside the rect.
void voDrawFocusRing(QPainter& painter, const QRectF& rect, qreal radius, const QColor& accent);

// Gives a stock Qt editor or label our look: transparent, borderless, text and selection in
// token colours.
void voStyleStockText(QWidget* widget, const VoTextStyle& style, const VoColors& colors);
// Keeps a stock widget styled from the tokens in effect for it (its theme scope included),
// re-checked before each paint.
void voBindStockText(QWidget* widget, std::function<VoTextStyle(const Vo&)> style);
// Lets a scroll area, its viewport and its content show the surface drawn behind them, without
// a style sheet (which would put the whole subtree through sheet matching).
void voClearScrollBackground(QAbstractScrollArea* scrollArea);

// Escapes "&" so a menu or action text shows it literally.
QString voEscapeMnemonic(const QString& text);

}  // namespace quorindal
