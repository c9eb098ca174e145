/*
 * Paints two sample widgets directly, without child widgets: a miniature terminal and a one-line
 * font specimen. setLook() stores the choice, then asks for a new layout as well as a repaint,
 * because the height can depend on the font size. sizeHint() and paintEvent() each work out the
 * line height as the size times kLineHeight, rounded up. The two must change together, or the
 * drawing no longer fits the fixed height the layout gave it.
 */
#include "ui/screens/settings/settings_previews.h"

#include "ui/theme/terminal_palettes.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorindal {

namespace {

constexpr double kLineHeight = 1.4;
constexpr int kSwatch = 12;

const QString kPromptHost = QStringLiteral("admin@edge-par-01");
const QString kCommand = QStringLiteral("$ tail -f /var/log/nginx/access.log");
const QString kLogLine =
    QStringLiteral("203.0.113.55 - - [21/Sep/2026:09:29:58 +0200] \"GET /api/v1/status HTTP/2.0\" 200 312");

// Draws `runs` of text one after the other from `x` on the baseline `y`; returns where it ended.
qreal drawRun(QPainter& painter, qreal x, qreal y, const QString& text, const QFont& font, const QColor& color) {
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(QPointF(x, y), text);
  // Returning the end position lets the caller chain runs of different weight and colour on one
  // baseline without measuring them itself.
  return x + QFontMetricsF(font).horizontalAdvance(text);
}

}  // namespace

TerminalPreview::TerminalPreview(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("terminal-preview"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  voWatch(this, [this] { updateGeometry(); });
}

void TerminalPreview::setLook(const QString& paletteId, const QString& family, double size) {
  paletteId_ = paletteId;
  family_ = family;
  size_ = size;
  updateGeometry();
  update();
}

QFont TerminalPreview::font(int weight) const {
  QFont f;
  // Qt tries the families in order, so a stored family that is not installed falls through to the
  // next name.
  f.setFamilies({family_, QStringLiteral("JetBrains Mono"), QStringLiteral("Menlo"), QStringLiteral("monospace")});
  f.setPixelSize(int(std::round(size_)));
  f.setWeight(QFont::Weight(weight));
  return f;
}

QSize TerminalPreview::sizeHint() const {
  const int line = int(std::ceil(size_ * kLineHeight));
  // Padding, three lines, a gap, the swatches and padding again. At size 13 a line is ceil(18.2) =
  // 19, so the height is 12 + 57 + 6 + 12 + 12 = 99.
  return {400, 12 + 3 * line + 6 + kSwatch + 12};
}

void TerminalPreview::paintEvent(QPaintEvent*) {
  const Vo vo = Vo::of(this);
  const TerminalColorTheme& t = resolveTerminalPalette(paletteId_, vo.colors).theme;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(vo.colors.line, 1));
  painter.setBrush(t.background);
  // The half-pixel inset puts the 1-pixel border on pixel centres, so it stays sharp with
  // antialiasing on and is not cut at the widget's edge.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), VoRadius::control, VoRadius::control);

  const QFont regular = font();
  const QFont strong = font(600);
  const QFontMetricsF metrics(regular);
  const qreal line = std::ceil(size_ * kLineHeight);
  const qreal left = 12;
  const qreal textWidth = width() - 24;
  // Centres the font's own height within the line. A font taller than the line gives a negative
  // offset and overhangs equally above and below.
  const qreal baseline = (line - metrics.height()) / 2 + metrics.ascent();
  // Set after the frame is drawn, since it would cut the border away. The prompt line is not
  // elided, so in a narrow widget this clip is what ends it.
  painter.setClipRect(QRectF(left, 12, textWidth, height() - 24));

  qreal y = 12 + baseline;
  qreal x = drawRun(painter, left, y, kPromptHost, strong, t.ansi[2]);
  x = drawRun(painter, x, y, QStringLiteral(":"), regular, t.foreground);
  x = drawRun(painter, x, y, QStringLiteral("~"), strong, t.ansi[4]);
  drawRun(painter, x, y, kCommand, regular, t.foreground);

  y += line;
  drawRun(painter, left, y, metrics.elidedText(kLogLine, Qt::ElideRight, textWidth), regular, t.foreground);

  y += line;
  x = drawRun(painter, left, y, QStringLiteral("warning: "), regular, t.ansi[3]);
  x = drawRun(painter, x, y, QStringLiteral("certificate expires in 12 days  "), regular, t.foreground);
  x = drawRun(painter, x, y, QStringLiteral("error: "), regular, t.ansi[1]);
  // Only the last run is elided, to the width the runs before it left. The max() keeps that width
  // from going negative once they have passed the right edge.
  drawRun(painter, x, y,
          metrics.elidedText(QStringLiteral("upstream timed out"), Qt::ElideRight,
                             std::max<qreal>(0, left + textWidth - x)),
          regular, t.foreground);

  const qreal swatchTop = 12 + 3 * line + 6;
  painter.setPen(Qt::NoPen);
  // A swatch starts every 15 pixels, so the last begins at 12 + 15 * 15 = 237 and ends at 249.
  for (int i = 0; i < 16; ++i) {
    painter.setBrush(t.ansi[size_t(i)]);
    painter.drawRoundedRect(QRectF(left + i * (kSwatch + 3), swatchTop, kSwatch, kSwatch), 2, 2);
  }
}

FontSpecimen::FontSpecimen(bool mono, QWidget* parent)
    : QWidget(parent), mono_(mono), family_(mono ? QStringLiteral("JetBrains Mono") : QStringLiteral("Geist")) {
  setObjectName(QStringLiteral("font-specimen-") + (mono ? QStringLiteral("mono") : QStringLiteral("ui")));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  voWatch(this, [this] { updateGeometry(); });
}

void FontSpecimen::setLook(const QString& family, bool ligatures) {
  family_ = family;
  ligatures_ = ligatures;
  updateGeometry();
  update();
}

QString FontSpecimen::sample() const {
  return mono_ ? QStringLiteral("Quorindal 0O1lI {} => ~/.ssh  != <= >>= ->")
               : QStringLiteral("Quorindal 0O1lI {} => ~/.ssh");
}

QFont FontSpecimen::sampleFont() const {
  QFont f;
  if (mono_) {
    f.setFamilies({family_, QStringLiteral("JetBrains Mono"), QStringLiteral("Menlo"), QStringLiteral("Consolas"),
                   QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    f.setPixelSize(14);
    // Qt 6.4 cannot switch single features off; without shaping no ligature forms.
    if (!ligatures_) f.setStyleStrategy(QFont::PreferNoShaping);
  } else {
    f.setFamilies({family_, QStringLiteral("Geist"), QStringLiteral("sans-serif")});
    // This size comes from the theme's type scale, so the specimen's height can change without a
    // call to setLook(); the constructor's watch covers that.
    f.setPixelSize(Vo::of(this).type.sizeMd());
  }
  return f;
}

QSize FontSpecimen::sizeHint() const {
  const int line = int(std::ceil(sampleFont().pixelSize() * kLineHeight));
  // An 8-pixel margin outside the box and 8 pixels of padding inside it, above and below. The mono
  // sample at 14 has a line of ceil(19.6) = 20 and so a height of 52.
  return {400, 8 + 8 + line + 8 + 8};
}

void FontSpecimen::paintEvent(QPaintEvent*) {
  const Vo vo = Vo::of(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 8.5, -0.5, -8.5);
  painter.setPen(QPen(vo.colors.line, 1));
  painter.setBrush(vo.colors.surface);
  painter.drawRoundedRect(box, VoRadius::control, VoRadius::control);

  const QFont font = sampleFont();
  const QFontMetricsF metrics(font);
  const qreal line = std::ceil(font.pixelSize() * kLineHeight);
  const qreal top = 8 + 8;
  const qreal baseline = top + (line - metrics.height()) / 2 + metrics.ascent();
  qreal right = width() - 12;
  if (!mono_) {
    // The weights 500 and 600, 8 apart, at the end of the line.
    const int size = vo.type.sizeSm();
    // Drawn from right to left, so 600 comes first and 500 ends up on its left. Each pass moves
    // `right` to the end of the space still free.
    for (const int weight : {600, 500}) {
      QFont w = font;
      w.setPixelSize(size);
      w.setWeight(QFont::Weight(weight));
      const QString text = QString::number(weight);
      right -= QFontMetricsF(w).horizontalAdvance(text);
      painter.setFont(w);
      painter.setPen(vo.colors.inkMuted);
      painter.drawText(QPointF(right, baseline), text);
      right -= 8;
    }
  }
  painter.setFont(font);
  painter.setPen(vo.colors.ink);
  // `right` already excludes the weight labels and their gap, so the sample is elided before it
  // reaches them. The mono specimen has no labels and uses the whole width between the paddings.
  painter.drawText(QPointF(12, baseline), metrics.elidedText(sample(), Qt::ElideRight, std::max<qreal>(0, right - 12)));
}

}  // namespace quorindal
