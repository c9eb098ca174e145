/*
 * Builds a modal where four tracks, a text field and presets edit one shared Hsla. Each edit makes
 * a new Hsla and passes it to apply, which stores it, redraws the controls and reports the CSS
 * text. Updates do not loop back: BrowserColorTrack::setValue never calls onMoved_, and the field
 * is heard through textEdited, which QLineEdit emits for the user's own edits and not for text set
 * by code. The callbacks outlive the function that builds the content, so what they share is held
 * by shared_ptr.
 */
#include "ui/screens/browser/browser_color_dialog.h"

#include "l10n/app_localizations.h"
#include "ui/screens/browser/browser_css_color.h"
#include "ui/screens/browser/browser_devtools_texts.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_flow_layout.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace quorindal {
namespace {

using namespace devtools_texts;

constexpr int kDialogWidth = 380;
constexpr int kPadding = 20;
constexpr int kGap = 10;
constexpr int kTrackHeight = 18;
constexpr int kBarHeight = 8;
constexpr int kSwatchSide = 30;
constexpr int kPresetSide = 20;
constexpr int kValueWidth = 44;
constexpr std::array<quint32, 12> kPresets{0x000000, 0xFFFFFF, 0x5902A9, 0x1E88E5, 0x43A047, 0xFDD835,
                                           0xFB8C00, 0xE53935, 0x8E24AA, 0x00ACC1, 0x6D4C41, 0x757575};

// The dialog's colour kept in HSL with alpha: a grey keeps the hue the user left it at.
struct Hsla {
  // The hue is in degrees from 0 to 360; the other three run from 0 to 1.
  double h = 0, s = 0, l = 0.5, a = 1;
  // Qt takes the hue as a fraction of a turn, so 240 degrees is passed as about 0.667.
  QColor color() const { return QColor::fromHslF(float(h / 360.0), float(s), float(l), float(a)); }
  static Hsla of(const QColor& c, double keepHue = 0) {
    const QColor hsl = c.toHsl();
    // Qt reports a negative hue for black, white and greys, and keepHue then stands in. White read
    // with keepHue 210 gives {210, 0, 1, 1}, so raising the saturation later brings back the same
    // hue.
    const double hue = hsl.hslHueF() < 0 ? keepHue : hsl.hslHueF() * 360.0;
    return {hue, hsl.hslSaturationF(), hsl.lightnessF(), c.alphaF()};
  }
};

// A colour square drawn over a checkerboard so that a translucent colour reads as one.
void paintSwatch(QPainter& painter, QRectF rect, const QColor& color, const Vo& vo) {
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps its straight
  // sides sharp.
  path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  painter.save();
  painter.setClipPath(path);
  const int cell = 5;
  // Cells start every 5 pixels until the edge is passed. A bar 8 pixels high gets two rows, and
  // the clip cuts the second one short.
  for (int y = 0; y * cell < rect.height(); ++y) {
    for (int x = 0; x * cell < rect.width(); ++x) {
      painter.fillRect(QRectF(rect.left() + x * cell, rect.top() + y * cell, cell, cell),
                       (x + y) % 2 ? vo.colors.line : vo.colors.surface);
    }
  }
  painter.fillRect(rect, color);
  // Drops the clip before the outline is drawn, or the outer half of the line would be cut off.
  painter.restore();
  painter.setPen(QPen(vo.colors.line, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
}

class Swatch : public QWidget {
 public:
  explicit Swatch(QWidget* parent) : QWidget(parent) { setFixedSize(kSwatchSide, kSwatchSide); }
  void setColor(const QColor& color) {
    color_ = color;
    update();
  }
  QColor color() const { return color_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintSwatch(painter, rect(), color_, Vo::of(this));
  }

 private:
  QColor color_;
};

class Preset : public VoInteractive {
 public:
  Preset(QColor color, std::function<void()> onTap, QWidget* parent) : VoInteractive(parent), color_(color) {
    setFixedSize(kPresetSide, kPresetSide);
    setOnTap(std::move(onTap));
    setSemanticLabel(cssOf(color_));
    setToolTip(cssOf(color_));
  }

 protected:
  void paintContent(QPainter& painter, const VoInteractionState&) override {
    paintSwatch(painter, rect(), color_, vo());
  }

 private:
  QColor color_;
};

}  // namespace

BrowserColorTrack::BrowserColorTrack(double maximum, std::function<void(double)> onMoved, QWidget* parent)
    : QWidget(parent), maximum_(maximum), onMoved_(std::move(onMoved)) {
  // Focus by Tab and by click, which keyPressEvent needs to receive the arrows.
  setFocusPolicy(Qt::StrongFocus);
  setFixedHeight(kTrackHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BrowserColorTrack::setValue(double value) {
  // std::clamp requires maximum_ to be zero or more.
  value_ = std::clamp(value, 0.0, maximum_);
  update();
}

void BrowserColorTrack::setStops(QList<QColor> stops) {
  stops_ = std::move(stops);
  update();
}

QSize BrowserColorTrack::sizeHint() const { return {200, kTrackHeight}; }

// Turns a pixel into a value, leaving half a handle free at each end as paintEvent does. At width
// 218 the span is 200, so x = 109 gives (109 - 9) / 200 = 0.5, which is 180 on the hue track.
// Positions outside the span clamp to the ends, and the minimum span of 1 avoids a division by
// zero on a very narrow widget.
double BrowserColorTrack::valueAt(int x) const {
  const double span = std::max(1, width() - kTrackHeight);
  return std::clamp((x - kTrackHeight / 2.0) / span, 0.0, 1.0) * maximum_;
}

// The path for user input: unlike setValue it reports to onMoved_. It clamps here as well because
// the callback receives the same number: Page Up from hue 350 asks for 386 and reports 360.
void BrowserColorTrack::moveTo(double value) {
  value = std::clamp(value, 0.0, maximum_);
  setValue(value);
  if (onMoved_) onMoved_(value);
}

void BrowserColorTrack::paintEvent(QPaintEvent*) {
  const Vo vo = Vo::of(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Inset by half a handle on both sides so that the handle stays inside the widget at either end.
  // This must match the inset in valueAt, or the handle would not sit under the pointer.
  const QRectF bar(kTrackHeight / 2.0, (height() - kBarHeight) / 2.0, width() - kTrackHeight, kBarHeight);
  QLinearGradient gradient(bar.topLeft(), bar.topRight());
  // Spreads the stops evenly: seven stops land at 0, 1/6, 2/6 and so on up to 1. A single stop
  // goes to 0, since the division would otherwise be by zero.
  for (int i = 0; i < stops_.size(); ++i)
    gradient.setColorAt(stops_.size() == 1 ? 0 : double(i) / double(stops_.size() - 1), stops_[i]);
  // A translucent stop shows the checkerboard under it, as the swatches do.
  paintSwatch(painter, bar, Qt::transparent, vo);
  QPainterPath path;
  path.addRoundedRect(bar, kBarHeight / 2.0, kBarHeight / 2.0);
  painter.fillPath(path, gradient);
  const double x = bar.left() + bar.width() * (maximum_ > 0 ? value_ / maximum_ : 0);
  const QPointF centre(x, height() / 2.0);
  // Works out to 7 pixels, which leaves room for the thicker focus outline within the track's
  // height.
  const double radius = kTrackHeight / 2.0 - 2;
  painter.setBrush(vo.colors.surface);
  painter.setPen(QPen(hasFocus() ? vo.colors.accent : vo.colors.lineStrong(), hasFocus() ? 2.5 : 1.5));
  painter.drawEllipse(centre, radius, radius);
}

void BrowserColorTrack::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) moveTo(valueAt(event->position().toPoint().x()));
}

// Qt keeps sending moves to the pressed widget when the pointer leaves it, so a drag can run past
// the edge; valueAt holds it at the end value.
void BrowserColorTrack::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) moveTo(valueAt(event->position().toPoint().x()));
}

void BrowserColorTrack::keyPressEvent(QKeyEvent* event) {
  // One step is 3.6 degrees on the hue track and 0.01 on the other three.
  const double step = maximum_ / 100.0;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
      moveTo(value_ - step);
      break;
    case Qt::Key_Right:
    case Qt::Key_Up:
      moveTo(value_ + step);
      break;
    case Qt::Key_PageDown:
      moveTo(value_ - step * 10);
      break;
    case Qt::Key_PageUp:
      moveTo(value_ + step * 10);
      break;
    case Qt::Key_Home:
      moveTo(0);
      break;
    case Qt::Key_End:
      moveTo(maximum_);
      break;
    default:
      // Keys the track does not use go to the base class, and the return skips accept() so that
      // they can still reach the parent widgets.
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
}

QCoro::Task<std::optional<QString>> showColorDialog(QWidget* context, QString initial,
                                                    std::function<void(const QString&)> onChanged) {
  VoDialogOptions options;
  options.maxWidth = kDialogWidth;
  QCoro::Task<std::optional<QString>> asking = showVoDialog<QString>(
      context,
      [initial, onChanged](VoModalRoute& route) {
        const AppLocalizations& t = AppLocalizations::of(route.parentWidget());
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
        column->setSpacing(kGap);

        // Text that cannot be read as a colour starts the tracks at mid grey.
        auto state = std::make_shared<Hsla>(Hsla::of(parseCssColor(initial).value_or(QColor(0x80, 0x80, 0x80))));
        auto* top = new QHBoxLayout;
        top->setSpacing(kGap);
        auto* swatch = new Swatch(content);
        swatch->setObjectName(QStringLiteral("devtools-color-swatch"));
        VoTextFieldOptions fieldOptions;
        fieldOptions.mono = true;
        fieldOptions.dense = true;
        auto* field = new VoTextField(fieldOptions, content);
        field->setObjectName(QStringLiteral("devtools-color-field"));
        // The field starts with the caller's own text and keeps it until a track or a preset
        // changes the colour.
        field->setText(initial.trimmed());
        top->addWidget(swatch);
        top->addWidget(field, 1);
        column->addLayout(top);

        struct Row {
          BrowserColorTrack* track;
          VoText* label;
        };
        // The pointers are null until the loop below fills them. redraw uses all four rows, so it
        // must not run before that loop ends.
        auto rows = std::make_shared<std::array<Row, 4>>();
        // One update: redraw, rewrite the field unless it is the source, tell the page.
        auto apply = std::make_shared<std::function<void(Hsla, bool)>>();
        // Brings the swatch, tracks and labels in line with state. It leaves the field alone, so
        // it can also run once at the start without changing the text given.
        const auto redraw = [state, rows, swatch] {
          const Hsla& c = *state;
          swatch->setColor(c.color());
          (*rows)[0].track->setValue(c.h);
          (*rows)[1].track->setValue(c.s);
          (*rows)[2].track->setValue(c.l);
          (*rows)[3].track->setValue(c.a);
          (*rows)[0].label->setText(QString::number(std::lround(c.h)) + QStringLiteral("°"));
          (*rows)[1].label->setText(QString::number(std::lround(c.s * 100)) + QStringLiteral("%"));
          (*rows)[2].label->setText(QString::number(std::lround(c.l * 100)) + QStringLiteral("%"));
          (*rows)[3].label->setText(QString::number(std::lround(c.a * 100)) + QStringLiteral("%"));
          // The hue gradient is fixed at full saturation, with seven stops 60 degrees apart; the
          // factor keeps the last one just under a full turn. The other three gradients are
          // rebuilt from the current colour, so moving one handle recolours the other tracks.
          QList<QColor> hues;
          for (int h = 0; h <= 360; h += 60) hues << QColor::fromHslF(float(h) / 360.f * 0.9999f, 1.f, 0.5f);
          (*rows)[0].track->setStops(hues);
          (*rows)[1].track->setStops({Hsla{c.h, 0, c.l, 1}.color(), Hsla{c.h, 1, c.l, 1}.color()});
          (*rows)[2].track->setStops({Qt::black, Hsla{c.h, c.s, 0.5, 1}.color(), Qt::white});
          (*rows)[3].track->setStops({Hsla{c.h, c.s, c.l, 0}.color(), Hsla{c.h, c.s, c.l, 1}.color()});
        };
        *apply = [state, redraw, field, onChanged](Hsla next, bool fromField) {
          *state = next;
          redraw();
          const QString css = cssOf(next.color());
          // Rewriting the text while the user types would replace a colour name or a short form
          // with cssOf's notation in the middle of the edit.
          if (!fromField) field->setText(css);
          // A typed colour is reported in the notation the user wrote, not in cssOf's.
          if (onChanged) onChanged(fromField ? field->text() : css);
        };
        const char* names[] = {"H", "S", "L", "A"};
        // These match the units of Hsla: degrees for the hue, fractions for the rest.
        const double maxima[] = {360, 1, 1, 1};
        for (int i = 0; i < 4; ++i) {
          auto* line = new QHBoxLayout;
          line->setSpacing(kGap);
          auto* name = new VoText(
              QString::fromLatin1(names[i]),
              [](const Vo& vo) { return vo.type.monoSmall().withColor(vo.colors.inkMuted); }, content);
          name->setFixedWidth(14);
          auto* track = new BrowserColorTrack(
              maxima[i],
              [i, state, apply](double v) {
                // Starts from the current colour and replaces one component, so a move to 120 on
                // the first track changes the hue and leaves the other three as they were.
                Hsla next = *state;
                (i == 0 ? next.h : i == 1 ? next.s : i == 2 ? next.l : next.a) = v;
                (*apply)(next, false);
              },
              content);
          track->setObjectName(QStringLiteral("devtools-color-") + QString::fromLatin1(names[i]).toLower());
          track->setAccessibleName(QString::fromLatin1(names[i]));
          auto* value = new VoText(
              QString(), [](const Vo& vo) { return vo.type.monoSmall().withColor(vo.colors.inkMuted); }, content);
          value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
          // A fixed width keeps the tracks the same length when a label goes from one digit to
          // three.
          value->setFixedWidth(kValueWidth);
          (*rows)[std::size_t(i)] = {track, value};
          line->addWidget(name);
          line->addWidget(track, 1);
          line->addWidget(value);
          column->addLayout(line);
        }
        // Fills the labels, which were created empty, and places the handles. onChanged is not
        // called, so opening the dialog reports no change.
        redraw();
        // The tracks come first for the keyboard; the field is a click or a Tab away.
        QTimer::singleShot(0, (*rows)[0].track, [track = (*rows)[0].track] { track->setFocus(Qt::OtherFocusReason); });

        auto* presets = new QWidget(content);
        auto* flow = new VoFlowLayout(presets, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const quint32 rgb : kPresets) {
          const QColor preset = voHex(rgb);
          flow->addWidget(new Preset(
              preset,
              [state, apply, preset] {
                // Passes the current hue on for the black, white and grey presets, which have none
                // of their own.
                Hsla next = Hsla::of(preset, state->h);
                next.a = state->a;  // a preset keeps the alpha chosen
                (*apply)(next, false);
              },
              presets));
        }
        column->addWidget(presets);

        VoModalRoute* r = &route;
        const auto save = [r, field] { r->pop(field->text().trimmed()); };
        if (auto* line = qobject_cast<QLineEdit*>(field->editor())) {
          QObject::connect(line, &QLineEdit::textEdited, line, [state, apply](const QString& text) {
            // Text that does not parse is ignored: the tracks and the page stay on the last colour
            // that could be read. Unlike a preset, a typed colour brings its own alpha.
            if (const std::optional<QColor> read = parseCssColor(text)) (*apply)(Hsla::of(*read, state->h), true);
          });
          QObject::connect(line, &QLineEdit::returnPressed, line, save);
        }
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        buttons->addStretch(1);
        // Closes without a last onChanged, so putting the first colour back on the page is left to
        // the caller.
        buttons->addWidget(new VoButton(
            t.text(cancel), [r] { r->dismiss(); }, VoButtonVariant::ghost, content));
        // The qualified name is needed because the local lambda save hides the text of the same
        // name.
        auto* saveButton = new VoButton(t.text(devtools_texts::save), save, VoButtonVariant::primary, content);
        saveButton->setObjectName(QStringLiteral("devtools-color-save"));
        buttons->addWidget(saveButton);
        column->addLayout(buttons);
        return content;
      },
      options);
  co_return co_await std::move(asking);
}

}  // namespace quorindal
