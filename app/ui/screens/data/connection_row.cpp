/*
 * Draws a connection in the data pane: an engine badge, a status dot and the row that combines
 * them with a label and an address line. The row paints its badge and texts itself, while the
 * expand button and the dot are child widgets placed by hand in resizeEvent. Painting and
 * placement therefore share the same margins and must be changed together. EngineGlyph shows the
 * same badge as a widget of its own through the shared paint function.
 */
#include "ui/screens/data/connection_row.h"

#include "ui/screens/data/data_metrics.h"
#include "ui/theme/group_colors.h"
#include "ui/theme/vo_text_style.h"
#include "ui/widgets/vo_icon_button.h"

#include <QPainter>
#include <QVariantAnimation>

namespace quorindal {

// There is no default case, so compilers that check enum switches can report a new engine. A value
// outside the enum gives an empty label.
QString engineLabel(DbEngine engine) {
  switch (engine) {
    case DbEngine::mysql:
      return QStringLiteral("MySQL");
    case DbEngine::mariadb:
      return QStringLiteral("MariaDB");
    case DbEngine::postgres:
      return QStringLiteral("PostgreSQL");
  }
  return {};
}

// PostgreSQL shares the final return with any value outside the enum, so a valid colour always
// comes back.
QColor engineColor(DbEngine engine, const Vo& vo) {
  switch (engine) {
    case DbEngine::mysql:
      return groupColorOf(GroupColor::blue, vo.colors);
    case DbEngine::mariadb:
      return groupColorOf(GroupColor::teal, vo.colors);
    case DbEngine::postgres:
      break;
  }
  return groupColorOf(GroupColor::violet, vo.colors);
}

// Expects a square box, since the corner radius and the font size follow from its width alone: a
// width of 24 gives a radius of 6 and, from 10.08, a 10 pixel font. The painter is saved and
// restored, so the caller's pen, brush and font survive.
void paintEngineGlyph(QPainter& painter, const QRectF& box, DbEngine engine, const Vo& vo) {
  const QColor color = engineColor(engine, vo);
  const qreal size = box.width();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(voWithAlpha(color, 0.18));
  painter.setPen(QPen(voWithAlpha(color, 0.5), 1));
  // A one pixel pen is centred on its path; the half pixel inset keeps the whole outline inside
  // the box.
  painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), size / 4, size / 4);
  QFont font = vo.type.ui(12).font();
  // QFont rejects a pixel size of zero, which rounding would give for a box one pixel wide, hence
  // the minimum of 1.
  font.setPixelSize(qMax(1, qRound(size * 0.42)));
  font.setWeight(QFont::Bold);
  painter.setFont(font);
  painter.setPen(color);
  const char* letters = engine == DbEngine::mysql ? "My" : engine == DbEngine::mariadb ? "Ma" : "Pg";
  painter.drawText(box, Qt::AlignCenter, QString::fromLatin1(letters));
  painter.restore();
}

EngineGlyph::EngineGlyph(DbEngine engine, int size, QWidget* parent) : QWidget(parent), engine_(engine), size_(size) {
  setFixedSize(size, size);
}

void EngineGlyph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintEngineGlyph(painter, QRectF(0, 0, size_, size_), engine_, Vo::of(this));
}

StatusDot::StatusDot(DbSessionState state, QWidget* parent) : QWidget(parent), state_(state) {
  setFixedSize(data::kStatusDot, data::kStatusDot);
  // Only a connecting dot pulses, and only if the theme's motion leaves a duration above zero;
  // otherwise no animation is created and the dot is drawn steady.
  if (state_ == DbSessionState::connecting && Vo::of(this).motion.duration(data::kPulseMs) > 0) {
    pulse_ = new QVariantAnimation(this);
    pulse_->setStartValue(0.0);
    pulse_->setKeyValueAt(0.5, 1.0);
    pulse_->setEndValue(0.0);
    // One cycle rises from 0 to 1 and falls back, so it lasts two pulse lengths; the loop count of
    // -1 repeats it until the dot is destroyed.
    pulse_->setDuration(2 * data::kPulseMs);
    pulse_->setLoopCount(-1);
    // QWidget::update has several overloads; this picks the one without arguments, and the
    // animation's value is read in paintEvent.
    connect(pulse_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    pulse_->start();
  }
}

QSize StatusDot::sizeHint() const { return {data::kStatusDot, data::kStatusDot}; }

bool StatusDot::pulsing() const { return pulse_ && pulse_->state() == QAbstractAnimation::Running; }

QColor StatusDot::color() const {
  const Vo vo = Vo::of(this);
  switch (state_) {
    case DbSessionState::ready:
      return vo.colors.success;
    case DbSessionState::failed:
      return vo.colors.danger;
    case DbSessionState::connecting:
      return vo.colors.warning;
    case DbSessionState::idle:
    case DbSessionState::closed:
      break;
  }
  return vo.colors.inkMuted;
}

void StatusDot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Without a pulse the factor is 1 and the dot is opaque. While pulsing, opacity moves between
  // 0.35 and 1, for example 0.675 at 0.5, so the dot never vanishes.
  const double p = pulse_ ? pulse_->currentValue().toDouble() : 1.0;
  painter.setPen(Qt::NoPen);
  painter.setBrush(voWithAlpha(color(), 0.35 + 0.65 * p));
  painter.drawEllipse(QRectF(rect()));
}

ConnectionRowView::ConnectionRowView(const DbConnectionItem& connection, DbSessionState state, bool selected,
                                     std::function<void()> onToggle, QWidget* parent)
    : VoInteractive(parent),
      engine_(connection.engine()),
      label_(connection.label()),
      detail_(connection.username() + '@' + connection.host() +
              (connection.viaHostId() ? QStringLiteral(" · SSH") : QString())),
      selected_(selected) {
  setObjectName(QStringLiteral("data-conn-row-") + connection.id());
  setSemanticLabel(label_);
  setSelected(selected);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  toggle_ = new VoIconButton(VoGlyph::chevronDown, QString(), std::move(onToggle), this);
  toggle_->setObjectName(QStringLiteral("data-conn-toggle-") + connection.id());
  toggle_->setSide(Vo::of(this).space.controlSmall());
  dot_ = new StatusDot(state, this);
  // The state's bare name: "idle", "connecting", "ready", "failed", "closed".
  dot_->setObjectName(QStringLiteral("data-conn-status-") + connection.id() + '-' + toString(state).section('.', -1));
}

QSize ConnectionRowView::sizeHint() const { return {data::kPaneWidth, data::connectionRowHeight(Vo::of(this))}; }

// No layout manages the children. The button sits 4 pixels from the left edge and the dot 12 from
// the right, both centred vertically; paintContent counts on these distances.
void ConnectionRowView::resizeEvent(QResizeEvent* event) {
  VoInteractive::resizeEvent(event);
  const int side = toggle_->side();
  toggle_->setGeometry(4, (height() - side) / 2, side, side);
  dot_->move(width() - 12 - data::kStatusDot, (height() - data::kStatusDot) / 2);
}

void ConnectionRowView::paintContent(QPainter& painter, const VoInteractionState& state) {
  const Vo vo = Vo::of(this);
  // Selection wins over hover: a selected row keeps the stronger tint under the pointer.
  if (selected_ || state.hovered) painter.fillRect(rect(), voWithAlpha(vo.colors.ink, selected_ ? 0.08 : 0.05));
  const qreal glyphX = 4 + toggle_->side() + 4;
  const qreal glyph = data::kEngineGlyphRow;
  paintEngineGlyph(painter, QRectF(glyphX, (height() - glyph) / 2.0, glyph, glyph), engine_, vo);
  const qreal x = glyphX + glyph + 8;
  // The 24 pixels are the dot's right margin of 12 plus a gap of 12 before it. With a row of 280,
  // a text start at 60 and a dot of 8, the text gets 188.
  const qreal w = width() - x - 24 - data::kStatusDot;
  const VoTextStyle labelStyle = selected_ ? vo.type.smallStrong() : vo.type.ui(vo.touch() ? 13 : 12);
  const VoTextStyle detailStyle = vo.type.mono(11, vo.colors.inkMuted);
  // The fonts are set here only to measure them, as the painter's metrics follow its current font.
  // Both heights are needed first, to centre the two lines as one block.
  painter.setFont(labelStyle.font());
  const int labelHeight = painter.fontMetrics().height();
  painter.setFont(detailStyle.font());
  const int detailHeight = painter.fontMetrics().height();
  const qreal top = (height() - labelHeight - detailHeight) / 2.0;
  painter.setFont(labelStyle.font());
  painter.setPen(vo.colors.ink);
  painter.drawText(QRectF(x, top, w, labelHeight), Qt::AlignVCenter,
                   painter.fontMetrics().elidedText(label_, Qt::ElideRight, int(w)));
  painter.setFont(detailStyle.font());
  painter.setPen(vo.colors.inkMuted);
  painter.drawText(QRectF(x, top + labelHeight, w, detailHeight), Qt::AlignVCenter,
                   painter.fontMetrics().elidedText(detail_, Qt::ElideRight, int(w)));
}

}  // namespace quorindal
