#include "ui/widgets/vo_paint.h"

#include "ui/theme/vo_proxy_style.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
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

QStringList voWrapLines(const QString& text, const VoTextStyle& style, qreal width, int maxLines) {
  return wrapLines(text, style.font(), width, maxLines);
}

void voDrawLines(QPainter& painter, const QRectF& rect, const QStringList& lines, const VoTextStyle& style,
                 Qt::Alignment horizontal) {
  const qreal lineHeight = voLineHeight(style);
  painter.save();
  painter.setFont(style.font());
  painter.setPen(style.color);
  qreal y = rect.top();
  for (const QString& line : lines) {
    painter.drawText(QRectF(rect.left(), y, rect.width(), lineHeight),
                     int(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), line);
    y += lineHeight;
  }
  painter.restore();
}

qreal voDrawWrapped(QPainter* painter, const QRectF& rect, const QString& text, const VoTextStyle& style, int maxLines,
                    Qt::Alignment horizontal) {
  const QStringList lines = voWrapLines(text, style, rect.width(), maxLines);
  if (painter) voDrawLines(*painter, rect, lines, style, horizontal);
  return voLineHeight(style) * qreal(lines.size());
}

qreal voWrappedHeight(const QString& text, const VoTextStyle& style, qreal width, int maxLines) {
  return voDrawWrapped(nullptr, QRectF(0, 0, width, 0), text, style, maxLines);
}

int voFontsGeneration() {
  static int generation = 0;
  // The application watched: one made after another was gone (tests make several) is watched too.
  static QPointer<QGuiApplication> watched;
  if (qGuiApp && watched != qGuiApp) {
    watched = qGuiApp;
    QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] { ++generation; });
  }
  return generation;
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

void voStyleStockText(QWidget* widget, const VoTextStyle& style, const VoColors& colors) {
  widget->setFont(style.font());
  // The palette rather than a style sheet, which would put the widget and all under it through
  // sheet matching: no background or frame, text and selection in token colours.
  QPalette palette = widget->palette();
  const QColor selection = voWithAlpha(colors.accent, 0.25);
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Base, Qt::transparent);
    palette.setColor(group, QPalette::Window, Qt::transparent);
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::HighlightedText}) {
      palette.setColor(group, role, style.color);
    }
    palette.setColor(group, QPalette::Highlight, selection);
  }
  // Re-polishing is costly and this runs on every focus and hover change.
  if (palette != widget->palette()) widget->setPalette(palette);
  // Only when it differs: a line edit asks for a new layout on every setFrame, which from a paint
  // would paint and lay out again without end.
  if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    if (line->hasFrame()) line->setFrame(false);
  } else if (auto* frame = qobject_cast<QFrame*>(widget)) {
    if (frame->frameShape() != QFrame::NoFrame) frame->setFrameShape(QFrame::NoFrame);
  }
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

void voClearScrollBackground(QAbstractScrollArea* scrollArea) { VoProxyStyle::clearScrollArea(scrollArea); }

QString voEscapeMnemonic(const QString& text) {
  QString escaped = text;
  escaped.replace(u'&', QStringLiteral("&&"));
  return escaped;
}

}  // namespace quorindal
