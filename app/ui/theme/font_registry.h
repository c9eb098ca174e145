#pragma once

#include <QString>
#include <QStringList>

namespace quorindal {

// Where the font files fetched at install time live: $QUORINDAL_FONTS_DIR, else
// /usr/local/share/quorindal/fonts. The Debian-packaged families come from the system.
QString bundledFontsDir();

// Registers every font file (.ttf, .otf, .woff, .woff2) of `dir` with Qt and returns the
// families gained. A missing folder or an unreadable file is skipped: text then falls back
// to another family. A file registered before is not registered again; its families count.
QStringList registerFontsIn(const QString& dir);

// The same for the files of one family only, named after it without its spaces and followed
// by a dash and the style: "IBM Plex Sans" is IBMPlexSans-Regular.woff, IBMPlexSans-Bold.woff …
QStringList registerFamilyIn(const QString& dir, const QString& family);

// registerFontsIn(bundledFontsDir()).
QStringList registerBundledFonts();

// registerFamilyIn(bundledFontsDir(), family): the few files a first screen needs, before the rest.
QStringList registerBundledFamily(const QString& family);

}  // namespace quorindal
