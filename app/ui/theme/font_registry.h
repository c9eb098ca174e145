#pragma once

#include <QList>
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
// With `weights`, only the files of those weights (Regular 400, Medium 500, SemiBold 600, Bold
// 700 …) and those whose style names no weight; its families are those of the files it took.
QStringList registerFamilyIn(const QString& dir, const QString& family, const QList<int>& weights = {});

// registerFontsIn(bundledFontsDir()).
QStringList registerBundledFonts();

// registerFamilyIn(bundledFontsDir(), family, weights): the few files a first screen needs, before the rest.
QStringList registerBundledFamily(const QString& family, const QList<int>& weights = {});

// Has a pool thread fill Qt's font database from fontconfig (every installed family) while the
// caller goes on: the first text measured would otherwise fill it on the UI thread. Qt guards the
// database with a lock of its own, so text measured meanwhile waits for the fill to end instead
// of doing it again. Called once fontconfig's own configuration is made; without a GUI
// application, does nothing.
void fillFontDatabaseMeanwhile();

// The weights the first screens draw (body, labels and buttons, headings): the interface family's
// files registered before the first frame. Bold waits: every file costs fontconfig a full read.
const QList<int>& firstScreenWeights();

}  // namespace quorindal
