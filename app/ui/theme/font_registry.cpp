#include "ui/theme/font_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QThreadPool>

namespace quorindal {
namespace {

// The families of each file registered so far, by path; a file Qt refused has none.
QHash<QString, QStringList>& registeredFiles() {
  static QHash<QString, QStringList> files;
  return files;
}

// The weight a file's style names, after the last dash: "Geist-SemiBold.ttf" is 600; -1 for one
// not named so (a variable font, an unknown style).
int weightOfFile(const QString& file) {
  QString style = QFileInfo(file).completeBaseName();
  style = style.mid(style.lastIndexOf(QLatin1Char('-')) + 1).toLower();
  if (style.endsWith(QLatin1String("italic"))) style.chop(6);
  if (style.isEmpty()) return 400;  // "Family-Italic"
  static const QHash<QString, int> weights = {
      {"thin", 100},   {"extralight", 200}, {"ultralight", 200}, {"light", 300},    {"regular", 400},
      {"normal", 400}, {"book", 400},       {"medium", 500},     {"semibold", 600}, {"demibold", 600},
      {"bold", 700},   {"extrabold", 800},  {"ultrabold", 800},  {"black", 900},    {"heavy", 900},
  };
  return weights.value(style, -1);
}

QStringList registerMatching(const QString& dir, const QString& fileStemPrefix, const QList<int>& weights = {}) {
  QStringList families;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return families;
  const QDir folder(dir);
  // The suffixes compared here: name filters make Qt compile a pattern each, dearer than the fonts.
  const QStringList files = folder.entryList(QDir::Files, QDir::Name);
  for (const QString& file : files) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix != u"ttf" && suffix != u"otf" && suffix != u"woff" && suffix != u"woff2") continue;
    if (!fileStemPrefix.isEmpty() && !file.startsWith(fileStemPrefix)) continue;
    // A file whose weight is unknown may be the one asked for: it is never left out.
    const int weight = weightOfFile(file);
    if (!weights.isEmpty() && weight >= 0 && !weights.contains(weight)) continue;
    const QString path = folder.filePath(file);
    auto known = registeredFiles().constFind(path);
    if (known == registeredFiles().constEnd()) {
      const int id = QFontDatabase::addApplicationFont(path);
      known = registeredFiles().insert(path, id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id));
    }
    for (const QString& family : *known) {
      if (!families.contains(family)) families.append(family);
    }
  }
  return families;
}

}  // namespace

QString bundledFontsDir() {
  const QString fromEnv = qEnvironmentVariable("QUORINDAL_FONTS_DIR");
  return fromEnv.isEmpty() ? QStringLiteral("/usr/local/share/quorindal/fonts") : fromEnv;
}

QStringList registerFontsIn(const QString& dir) { return registerMatching(dir, QString()); }

QStringList registerFamilyIn(const QString& dir, const QString& family, const QList<int>& weights) {
  QString stem = family;
  stem.remove(QLatin1Char(' '));
  if (stem.isEmpty()) return {};
  return registerMatching(dir, stem + QLatin1Char('-'), weights);
}

QStringList registerBundledFonts() { return registerFontsIn(bundledFontsDir()); }

QStringList registerBundledFamily(const QString& family, const QList<int>& weights) {
  return registerFamilyIn(bundledFontsDir(), family, weights);
}

void fillFontDatabaseMeanwhile() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
}

const QList<int>& firstScreenWeights() {
  static const QList<int> weights = {400, 500, 600};
  return weights;
}

}  // namespace quorindal
