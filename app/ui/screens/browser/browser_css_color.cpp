/*
 * Turns CSS colour text into a QColor and back. Parsing trims and lower-cases the text once, then
 * tries the names, the hex digits and the function forms in that order; the helpers rely on that
 * lower-casing. Numbers in the function forms share one reader that turns percentages into
 * fractions, and each caller scales and clamps the result to 0–255. Text that fits no form gives
 * nullopt. Writing picks hex for opaque colours and rgba() for the others.
 */
#include "ui/screens/browser/browser_css_color.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace quorindal {
namespace {

std::optional<QColor> named(const QString& name) {
  static const std::pair<const char*, QRgb> table[] = {
      {"black", 0x000000},         {"white", 0xffffff},     {"red", 0xff0000},       {"green", 0x008000},
      {"blue", 0x0000ff},          {"yellow", 0xffff00},    {"orange", 0xffa500},    {"purple", 0x800080},
      {"gray", 0x808080},          {"grey", 0x808080},      {"silver", 0xc0c0c0},    {"navy", 0x000080},
      {"teal", 0x008080},          {"pink", 0xffc0cb},      {"brown", 0xa52a2a},     {"cyan", 0x00ffff},
      {"magenta", 0xff00ff},       {"lime", 0x00ff00},      {"maroon", 0x800000},    {"olive", 0x808000},
      {"aqua", 0x00ffff},          {"fuchsia", 0xff00ff},   {"gold", 0xffd700},      {"coral", 0xff7f50},
      {"tomato", 0xff6347},        {"crimson", 0xdc143c},   {"indigo", 0x4b0082},    {"violet", 0xee82ee},
      {"salmon", 0xfa8072},        {"khaki", 0xf0e68c},     {"beige", 0xf5f5dc},     {"ivory", 0xfffff0},
      {"tan", 0xd2b48c},           {"turquoise", 0x40e0d0}, {"slategray", 0x708090}, {"whitesmoke", 0xf5f5f5},
      {"rebeccapurple", 0x663399},
  };
  // Kept apart from the table, whose entries go through fromRgb and so come out opaque.
  if (name == QLatin1String("transparent")) return QColor(0, 0, 0, 0);
  for (const auto& [n, rgb] : table) {
    if (name == QLatin1String(n)) return QColor::fromRgb(rgb);
  }
  return std::nullopt;
}

std::optional<QColor> hex(const QString& digits) {
  QString d = digits;
  if (d.size() == 3 || d.size() == 4) {
    QString doubled;
    // Short forms repeat each digit: "f0a" becomes "ff00aa", and a fourth digit becomes the alpha
    // pair.
    for (const QChar c : d) doubled += QString(2, c);
    d = doubled;
  }
  if (d.size() != 6 && d.size() != 8) return std::nullopt;
  bool ok = false;
  const uint value = d.toUInt(&ok, 16);
  if (!ok) return std::nullopt;
  for (const QChar c : d) {
    if (!std::isxdigit(c.toLatin1())) return std::nullopt;  // toUInt accepts a sign and blanks
  }
  if (d.size() == 6) return QColor::fromRgb(value);
  // CSS puts alpha last, so the bytes are taken apart by hand: "11223380" gives red 0x11, green
  // 0x22, blue 0x33 and alpha 0x80.
  return QColor(int(value >> 24) & 0xff, int(value >> 16) & 0xff, int(value >> 8) & 0xff, int(value) & 0xff);
}

// Reads "50%" as 0.5, "120deg" as 120 and a plain number as itself. A piece that cannot be read
// counts as 0, so one bad piece does not reject the whole colour.
double numberOf(const QString& piece) {
  bool ok = false;
  if (piece.endsWith(QLatin1Char('%'))) {
    const double v = piece.chopped(1).toDouble(&ok);
    return ok ? v / 100 : 0;
  }
  QString p = piece;
  if (p.endsWith(QLatin1String("deg"))) p.chop(3);
  const double v = p.toDouble(&ok);
  return ok && std::isfinite(v) ? v : 0;
}

// A percentage is a share of 255: "50%" gives 127.5, rounded to 128. Values out of range are
// clamped, so "300" gives 255.
int channel(const QString& piece) {
  const double v = piece.endsWith(QLatin1Char('%')) ? numberOf(piece) * 255 : numberOf(piece);
  return std::clamp(int(std::lround(v)), 0, 255);
}

}  // namespace

std::optional<QColor> parseCssColor(const QString& text) {
  const QString t = text.trimmed().toLower();
  if (t.isEmpty()) return std::nullopt;
  if (std::optional<QColor> n = named(t)) return n;
  if (t.startsWith(QLatin1Char('#'))) return hex(t.mid(1));
  static const QRegularExpression function(QStringLiteral("^(rgba?|hsla?)\\(([^)]*)\\)$"));
  const QRegularExpressionMatch m = function.match(t);
  if (!m.hasMatch()) return std::nullopt;
  QString inside = m.captured(2);
  // With the slash made a blank, "rgb(0 0 0 / 50%)" and "rgba(0, 0, 0, 50%)" split into the same
  // four pieces.
  inside.replace(QLatin1Char('/'), QLatin1Char(' '));
  static const QRegularExpression split(QStringLiteral("[\\s,]+"));
  const QStringList pieces = inside.split(split, Qt::SkipEmptyParts);
  if (pieces.size() < 3) return std::nullopt;
  // The number of pieces decides about alpha, not the function's name: rgb() may carry one, and
  // rgba() without it is opaque.
  const double alpha = pieces.size() >= 4 ? numberOf(pieces[3]) : 1;
  if (m.captured(1).startsWith(QLatin1String("rgb"))) {
    return QColor(channel(pieces[0]), channel(pieces[1]), channel(pieces[2]),
                  std::clamp(int(std::lround(alpha * 255)), 0, 255));
  }
  double hue = std::fmod(numberOf(pieces[0]), 360);
  // fmod keeps the sign, so a hue of -30 has to be turned into 330 before the sector is chosen.
  if (hue < 0) hue += 360;
  const auto fraction = [](const QString& piece) {
    const double v = numberOf(piece);
    return std::clamp(!piece.endsWith(QLatin1Char('%')) && v > 1 ? 1.0 : v, 0.0, 1.0);
  };
  const double s = fraction(pieces[1]);
  const double l = fraction(pieces[2]);
  // The standard HSL to RGB conversion.
  const double c = (1 - std::abs(2 * l - 1)) * s;
  const double x = c * (1 - std::abs(std::fmod(hue / 60, 2) - 1));
  const double base = l - c / 2;
  double r = 0, g = 0, b = 0;
  // Each 60 degree sector places c and x on two channels and leaves the third at 0. For hsl(120,
  // 100%, 25%), c is 0.5, x is 0 and base is 0; the third sector sets green to 0.5, which gives
  // #008000.
  if (hue < 60) {
    r = c, g = x;
  } else if (hue < 120) {
    r = x, g = c;
  } else if (hue < 180) {
    g = c, b = x;
  } else if (hue < 240) {
    g = x, b = c;
  } else if (hue < 300) {
    r = x, b = c;
  } else {
    r = c, b = x;
  }
  const auto byte = [base](double v) { return std::clamp(int(std::lround((v + base) * 255)), 0, 255); };
  return QColor(byte(r), byte(g), byte(b), std::clamp(int(std::lround(std::clamp(alpha, 0.0, 1.0) * 255)), 0, 255));
}

QString cssOf(const QColor& color) {
  const int r = std::clamp(int(std::lround(color.redF() * 255)), 0, 255);
  const int g = std::clamp(int(std::lround(color.greenF() * 255)), 0, 255);
  const int b = std::clamp(int(std::lround(color.blueF() * 255)), 0, 255);
  // QColor keeps 16 bits of alpha: 0.995 comes back as 0.99499…, which must still round up.
  const double a = std::round(color.alphaF() * 1000) / 1000;
  if (a < 0.999) {
    // Two decimals at most, with trailing zeros cut but one digit kept after the point: "0.50"
    // becomes "0.5" and "0.00" becomes "0.0".
    QString alpha = QString::number(std::round(a * 100) / 100, 'f', 2);
    while (alpha.endsWith(QLatin1Char('0')) && !alpha.endsWith(QLatin1String(".0"))) alpha.chop(1);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(r).arg(g).arg(b).arg(alpha);
  }
  // Each channel is padded to two digits, so 8 is written as "08" and the text keeps its six
  // digits.
  return QStringLiteral("#%1%2%3")
      .arg(r, 2, 16, QLatin1Char('0'))
      .arg(g, 2, 16, QLatin1Char('0'))
      .arg(b, 2, 16, QLatin1Char('0'));
}

}  // namespace quorindal
