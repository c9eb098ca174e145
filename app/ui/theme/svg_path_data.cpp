#include "ui/theme/svg_path_data.h"

#include <QtMath>

#include <cmath>

namespace quorindal {

SvgPathFormatError::SvgPathFormatError(const QString& message, const QString& data, std::optional<int> position)
    : std::runtime_error((position ? QStringLiteral("%1 at %2 in \"%3\"").arg(message).arg(*position).arg(data)
                                   : QStringLiteral("%1 in \"%2\"").arg(message, data))
                             .toStdString()),
      message_(message),
      data_(data),
      position_(position) {}

namespace {

constexpr double kMaxCoordinate = 1e9;

bool isPathSeparator(QChar c) { return c == u' ' || c == u',' || c == u'\n' || c == u'\t' || c == u'\r'; }

bool isCommand(QChar c) { return QStringLiteral("MmLlHhVvCcSsQqTtAaZz").contains(c); }

// Endpoint arc to cubic curves, after the SVG implementation notes (centre
// parameterisation, then pieces of at most a quarter turn).
void arcTo(QPainterPath& path, QPointF from, double rx, double ry, double rotationDeg, bool largeArc, bool sweep,
           QPointF to) {
  if (from == to) return;
  rx = std::abs(rx);
  ry = std::abs(ry);
  if (rx == 0 || ry == 0) {
    path.lineTo(to);
    return;
  }
  const double phi = qDegreesToRadians(rotationDeg);
  const double cosPhi = std::cos(phi);
  const double sinPhi = std::sin(phi);
  const double dx = (from.x() - to.x()) / 2;
  const double dy = (from.y() - to.y()) / 2;
  const double x1 = cosPhi * dx + sinPhi * dy;
  const double y1 = -sinPhi * dx + cosPhi * dy;
  const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  double coef = den == 0 ? 0 : std::sqrt(std::max(0.0, num / den));
  if (largeArc == sweep) coef = -coef;
  const double cx1 = coef * rx * y1 / ry;
  const double cy1 = -coef * ry * x1 / rx;
  const double cx = cosPhi * cx1 - sinPhi * cy1 + (from.x() + to.x()) / 2;
  const double cy = sinPhi * cx1 + cosPhi * cy1 + (from.y() + to.y()) / 2;

  auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double ux = (x1 - cx1) / rx;
  const double uy = (y1 - cy1) / ry;
  const double vx = (-x1 - cx1) / rx;
  const double vy = (-y1 - cy1) / ry;
  const double theta = angle(1, 0, ux, uy);
  double delta = angle(ux, uy, vx, vy);
  if (!sweep && delta > 0) delta -= 2 * M_PI;
  if (sweep && delta < 0) delta += 2 * M_PI;

  if (!std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy)) {
    path.lineTo(to);  // no arc of such a size can be drawn
    return;
  }
  const int pieces = std::max(1, int(std::ceil(std::abs(delta) / (M_PI / 2) - 1e-9)));
  const double step = delta / pieces;
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  auto point = [&](double ex, double ey) {
    return QPointF(cx + rx * ex * cosPhi - ry * ey * sinPhi, cy + rx * ex * sinPhi + ry * ey * cosPhi);
  };
  for (int i = 0; i < pieces; ++i) {
    const double a0 = theta + i * step;
    const double a1 = a0 + step;
    const double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    const QPointF end = i == pieces - 1 ? to : point(c1, s1);
    path.cubicTo(point(c0 - k * s0, s0 + k * c0), point(c1 + k * s1, s1 - k * c1), end);
  }
}

class SvgPathReader {
 public:
  explicit SvgPathReader(const QString& data) : d_(data) {}

  QPainterPath run() {
    while (true) {
      skipSeparators();
      if (pos_ >= d_.size()) return path_;
      const QChar c = d_.at(pos_);
      if (isCommand(c)) {
        ++pos_;
        command_ = c;
      } else if (command_.isNull()) {
        fail("path data starts without a command", pos_);
      }
      step();
    }
  }

 private:
  [[noreturn]] void fail(const QString& message, std::optional<int> at) const {
    throw SvgPathFormatError(message, d_, at);
  }

  void skipSeparators() {
    while (pos_ < d_.size() && isPathSeparator(d_.at(pos_))) ++pos_;
  }

  double number() {
    skipSeparators();
    const int start = pos_;
    if (pos_ < d_.size() && (d_.at(pos_) == u'-' || d_.at(pos_) == u'+')) ++pos_;
    bool seenDot = false;
    while (pos_ < d_.size()) {
      const QChar c = d_.at(pos_);
      if (c.isDigit() && c.unicode() < 128) {
        ++pos_;
      } else if (c == u'.' && !seenDot) {
        seenDot = true;
        ++pos_;
      } else if ((c == u'e' || c == u'E') && pos_ + 1 < d_.size()) {
        ++pos_;
        if (d_.at(pos_) == u'-' || d_.at(pos_) == u'+') ++pos_;
      } else {
        break;
      }
    }
    if (pos_ == start) fail("number expected", start);
    bool ok = false;
    const double value = d_.mid(start, pos_ - start).toDouble(&ok);
    if (!ok || !std::isfinite(value)) fail("invalid number", start);
    // Far beyond any drawing, and small enough that squaring it (arcs) stays finite.
    if (std::abs(value) > kMaxCoordinate) fail("number out of range", start);
    return value;
  }

  bool flag() {
    skipSeparators();
    if (pos_ >= d_.size()) fail("arc flag expected", pos_);
    const QChar c = d_.at(pos_);
    if (c != u'0' && c != u'1') fail("invalid arc flag", pos_);
    ++pos_;
    return c == u'1';
  }

  QPointF pointFrom(QPointF base) {
    const double x = number();
    const double y = number();
    return base + QPointF(x, y);
  }

  // A drawing command right after Z continues from the subpath start, which Qt forgets.
  void ensureStarted() {
    if (needsMove_) {
      path_.moveTo(current_);
      needsMove_ = false;
    }
  }

  void step() {
    const bool relative = command_.isLower();
    const QPointF base = relative ? current_ : QPointF(0, 0);
    switch (command_.toUpper().unicode()) {
      case 'M': {
        const QPointF p = pointFrom(base);
        path_.moveTo(p);
        needsMove_ = false;
        current_ = start_ = p;
        command_ = relative ? u'l' : u'L';
        cubic_.reset();
        quad_.reset();
        return;
      }
      case 'L': {
        const QPointF p = pointFrom(base);
        ensureStarted();
        path_.lineTo(p);
        current_ = p;
        cubic_.reset();
        quad_.reset();
        return;
      }
      case 'H': {
        const double x = number();
        ensureStarted();
        current_.setX(base.x() + x);
        path_.lineTo(current_);
        cubic_.reset();
        quad_.reset();
        return;
      }
      case 'V': {
        const double y = number();
        ensureStarted();
        current_.setY(base.y() + y);
        path_.lineTo(current_);
        cubic_.reset();
        quad_.reset();
        return;
      }
      case 'C': {
        const QPointF c1 = pointFrom(base);
        cubicRest(base, c1);
        return;
      }
      case 'S': {
        const QPointF c1 = cubic_ ? 2 * current_ - *cubic_ : current_;
        cubicRest(base, c1);
        return;
      }
      case 'Q': {
        const QPointF c = pointFrom(base);
        quadRest(base, c);
        return;
      }
      case 'T': {
        const QPointF c = quad_ ? 2 * current_ - *quad_ : current_;
        quadRest(base, c);
        return;
      }
      case 'A': {
        const double rx = number();
        const double ry = number();
        const double rotation = number();
        const bool large = flag();
        const bool sweep = flag();
        const QPointF end = pointFrom(base);
        ensureStarted();
        arcTo(path_, current_, rx, ry, rotation, large, sweep, end);
        current_ = end;
        cubic_.reset();
        quad_.reset();
        return;
      }
      case 'Z':
        path_.closeSubpath();
        current_ = start_;
        needsMove_ = true;
        command_ = QChar();
        cubic_.reset();
        quad_.reset();
        return;
      default:
        fail(QStringLiteral("unsupported path command ") + command_, pos_ - 1);
    }
  }

  void cubicRest(QPointF base, QPointF c1) {
    const QPointF c2 = pointFrom(base);
    const QPointF end = pointFrom(base);
    ensureStarted();
    path_.cubicTo(c1, c2, end);
    cubic_ = c2;
    quad_.reset();
    current_ = end;
  }

  void quadRest(QPointF base, QPointF c) {
    const QPointF end = pointFrom(base);
    ensureStarted();
    path_.quadTo(c, end);
    quad_ = c;
    cubic_.reset();
    current_ = end;
  }

  const QString& d_;
  int pos_ = 0;
  QPainterPath path_;
  QPointF current_;
  QPointF start_;
  QChar command_;
  std::optional<QPointF> cubic_;
  std::optional<QPointF> quad_;
  bool needsMove_ = false;
};

}  // namespace

QPainterPath SvgPathData::parse(const QString& data) { return SvgPathReader(data).run(); }

}  // namespace quorindal
