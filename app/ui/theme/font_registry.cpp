#include "ui/theme/font_registry.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>

namespace quorindal {
namespace {

// The families of each file registered so far, by path; a file Qt refused has none.
QHash<QString, QStringList>& registeredFiles() {
  static QHash<QString, QStringList> files;
  return files;
}

QStringList registerMatching(const QString& dir, const QString& fileStemPrefix) {
  QStringList families;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return families;
  const QDir folder(dir);
  const QStringList files = folder.entryList({"*.ttf", "*.otf", "*.woff", "*.woff2"}, QDir::Files, QDir::Name);
  for (const QString& file : files) {
    if (!fileStemPrefix.isEmpty() && !file.startsWith(fileStemPrefix)) continue;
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

QStringList registerFamilyIn(const QString& dir, const QString& family) {
  QString stem = family;
  stem.remove(QLatin1Char(' '));
  if (stem.isEmpty()) return {};
  return registerMatching(dir, stem + QLatin1Char('-'));
}

QStringList registerBundledFonts() { return registerFontsIn(bundledFontsDir()); }

QStringList registerBundledFamily(const QString& family) { return registerFamilyIn(bundledFontsDir(), family); }

}  // namespace quorindal
