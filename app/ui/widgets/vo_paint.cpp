#include "ui/widgets/vo_paint.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QWidget>

#include <cmath>

namespace quorindal {

qreal voTextWidth(const QString& text, const VoTextStyle& style) {
  return QFontMetricsF(style.font()).horizontalAdvance(text);
}

qreal voLineHeight(const VoTextStyle& style) { return std::ceil(style.lineHeightPx()); }

void voDrawLine(QPainter& painter, const QRectF& rect, const QString& text, const VoTextStyle& style,
                Qt::Alignment horizontal) {
  if (text.isEmpty() || rect.width() <= 0) return;
  const QFont font = style.font();
  const QFontMetricsF metrics(font);
  const QString shown = metrics.elidedText(text, Qt::ElideRight, rect.width());
  painter.save();
  painter.setFont(font);
  painter.setPen(style.color);
  painter.drawText(rect, int(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), shown);
  painter.restore();
}

namespace {

// Lays out `text` into at most maxLines lines of `width`; the last kept line is elided when
// text remains. Returns the lines' texts.
QStringList wrapLines(const QString& text, const QFont& font, qreal width, int maxLines) {
  QStringList lines;
  if (text.isEmpty() || width <= 0) return lines;
  const QStringList paragraphs = text.split(u'\n');
  for (qsizetype p = 0; p < paragraphs.size(); ++p) {
    QTextLayout layout(paragraphs[p], font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      if (maxLines > 0 && lines.size() == maxLines) {
        // Text remains beyond the limit: the last kept line gets the rest and an ellipsis.
        const QString rest = lines.takeLast() + paragraphs[p].mid(line.textStart());
        lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
        layout.endLayout();
        return lines;
      }
      lines << paragraphs[p].mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (paragraphs[p].isEmpty()) lines << QString();
    if (maxLines > 0 && lines.size() >= maxLines && p + 1 < paragraphs.size()) {
      const QString rest = lines.takeLast() + " " + paragraphs.mid(p + 1).join(' ');
      lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
      return lines;
    }
  }
  return lines;
}

}  // namespace

qreal voDrawWrapped(QPainter* painter, const QRectF& rect, const QString& text, const VoTextStyle& style, int maxLines,
                    Qt::Alignment horizontal) {
  const QFont font = style.font();
  const QStringList lines = wrapLines(text, font, rect.width(), maxLines);
  const qreal lineHeight = voLineHeight(style);
  if (painter) {
    painter->save();
    painter->setFont(font);
    painter->setPen(style.color);
    qreal y = rect.top();
    for (const QString& line : lines) {
      painter->drawText(QRectF(rect.left(), y, rect.width(), lineHeight),
                        int(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), line);
      y += lineHeight;
    }
    painter->restore();
  }
  return lineHeight * qreal(lines.size());
}

qreal voWrappedHeight(const QString& text, const VoTextStyle& style, qreal width, int maxLines) {
  return voDrawWrapped(nullptr, QRectF(0, 0, width, 0), text, style, maxLines);
}

void voDrawBox(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& border,
               qreal borderWidth) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (fill.isValid() && fill.alpha() > 0) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
  }
  if (border.isValid() && border.alpha() > 0 && borderWidth > 0) {
    const qreal half = borderWidth / 2;
    painter.setPen(QPen(border, borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), std::max<qreal>(0, radius - half),
                            std::max<qreal>(0, radius - half));
  }
  painter.restore();
}

void voDrawFocusRing(QPainter& painter, const QRectF& rect, qreal radius, const QColor& accent) {
  voDrawBox(painter, rect, radius, QColor(), accent, 2);
}

namespace {
QString cssColor(const QColor& color) {
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(QString::number(color.alphaF(), 'f', 3));
}
}  // namespace

void voStyleStockText(QWidget* widget, const VoTextStyle& style, const VoColors& colors) {
  widget->setFont(style.font());
  const QString sheet = QStringLiteral(
                            "background: transparent; border: none; color: %1;"
                            " selection-background-color: %2; selection-color: %1;")
                            .arg(cssColor(style.color), cssColor(voWithAlpha(colors.accent, 0.25)));
  // Re-polishing is costly and this runs on every focus and hover change.
  if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

namespace {
class StockTextBinding : public QObject {
 public:
  StockTextBinding(QWidget* widget, std::function<VoTextStyle(const Vo&)> style)
      : QObject(widget), widget_(widget), style_(std::move(style)) {
    widget->installEventFilter(this);
    apply();
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint || event->type() == QEvent::Show) apply();
    return false;
  }

 private:
  void apply() {
    const Vo vo = Vo::of(widget_);
    voStyleStockText(widget_, style_(vo), vo.colors);
  }
  QWidget* widget_;
  std::function<VoTextStyle(const Vo&)> style_;
};
}  // namespace

void voBindStockText(QWidget* widget, std::function<VoTextStyle(const Vo&)> style) {
  new StockTextBinding(widget, std::move(style));
}

void voClearScrollBackground(QWidget* scrollArea) {
  scrollArea->setStyleSheet(
      QStringLiteral("QAbstractScrollArea, QAbstractScrollArea > QWidget, QAbstractScrollArea > QWidget > QWidget"
                     " { background: transparent; border: none; }"));
}

QString voEscapeMnemonic(const QString& text) {
  QString escaped = text;
  escaped.replace(u'&', QStringLiteral("&&"));
  return escaped;
}

}  // namespace quorindal
