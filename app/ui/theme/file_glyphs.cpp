#include "ui/theme/file_glyphs.h"

#include "ui/theme/svg_path_data.h"

#include <QHash>

namespace quorindal {

// Outlined glyphs for pages and media, plain ones for link, code, terminal, data object
// and memory chip, rounded or outlined folders.
const char* fileGlyphPathData(FileGlyph glyph) {
  switch (glyph) {
    case FileGlyph::folderRounded:  // round/folder
      return "M10.59 4.59C10.21 4.21 9.7 4 9.17 4H4c-1.1 0-1.99.9-1.99 2L2 18c0 1.1.9 2 2 2h16c1.1 0 2-.9 "
             "2-2V8c0-1.1-.9-2-2-2h-8l-1.41-1.41z";
    case FileGlyph::folderOutlined:  // outlined/folder
      return "m9.17 6 2 2H20v10H4V6h5.17M10 4H4c-1.1 0-1.99.9-1.99 2L2 18c0 1.1.9 2 2 2h16c1.1 0 2-.9 "
             "2-2V8c0-1.1-.9-2-2-2h-8l-2-2z";
    case FileGlyph::folderOpenRounded:  // round/folder_open
      return "M20 6h-8l-1.41-1.41C10.21 4.21 9.7 4 9.17 4H4c-1.1 0-1.99.9-1.99 2L2 18c0 1.1.9 2 2 2h16c1.1 0 "
             "2-.9 2-2V8c0-1.1-.9-2-2-2zm-1 12H5c-.55 0-1-.45-1-1V9c0-.55.45-1 1-1h14c.55 0 1 .45 1 1v8c0 "
             ".55-.45 1-1 1z";
    case FileGlyph::folderOpenOutlined:  // outlined/folder_open
      return "M20 6h-8l-2-2H4c-1.1 0-1.99.9-1.99 2L2 18c0 1.1.9 2 2 2h16c1.1 0 2-.9 2-2V8c0-1.1-.9-2-2-2zm0 "
             "12H4V8h16v10z";
    case FileGlyph::link:  // plain/link
      return "M3.9 12c0-1.71 1.39-3.1 3.1-3.1h4V7H7c-2.76 0-5 2.24-5 5s2.24 5 5 5h4v-1.9H7c-1.71 "
             "0-3.1-1.39-3.1-3.1zM8 13h8v-2H8v2zm9-6h-4v1.9h4c1.71 0 3.1 1.39 3.1 3.1s-1.39 3.1-3.1 "
             "3.1h-4V17h4c2.76 0 5-2.24 5-5s-2.24-5-5-5z";
    case FileGlyph::code:  // plain/code
      return "M9.4 16.6 4.8 12l4.6-4.6L8 6l-6 6 6 6 1.4-1.4zm5.2 0 4.6-4.6-4.6-4.6L16 6l6 6-6 6-1.4-1.4z";
    case FileGlyph::terminal:  // plain/terminal
      return "M20 4H4a2 2 0 0 0-2 2v12a2 2 0 0 0 2 2h16c1.1 0 2-.9 2-2V6a2 2 0 0 0-2-2zm0 "
             "14H4V8h16v10zm-2-1h-6v-2h6v2zM7.5 17l-1.41-1.41L8.67 13l-2.59-2.59L7.5 9l4 4-4 4z";
    case FileGlyph::dataObject:  // plain/data_object
      return "M4 7v2c0 .55-.45 1-1 1H2v4h1c.55 0 1 .45 1 1v2c0 1.65 1.35 3 3 3h3v-2H7c-.55 "
             "0-1-.45-1-1v-2c0-1.3-.84-2.42-2-2.83v-.34C5.16 11.42 6 10.3 6 9V7c0-.55.45-1 1-1h3V4H7C5.35 4 4 "
             "5.35 4 7zm17 3c-.55 0-1-.45-1-1V7c0-1.65-1.35-3-3-3h-3v2h3c.55 0 1 .45 1 1v2c0 1.3.84 2.42 2 "
             "2.83v.34c-1.16.41-2 1.52-2 2.83v2c0 .55-.45 1-1 1h-3v2h3c1.65 0 3-1.35 3-3v-2c0-.55.45-1 "
             "1-1h1v-4h-1z";
    case FileGlyph::article:  // outlined/article
      return "M19 5v14H5V5h14m0-2H5c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 2h14c1.1 0 2-.9 2-2V5c0-1.1-.9-2-2-2z M14 "
             "17H7v-2h7v2zm3-4H7v-2h10v2zm0-4H7V7h10v2z";
    case FileGlyph::brush:  // outlined/brush
      return "M7 16c.55 0 1 .45 1 1 0 1.1-.9 2-2 2-.17 0-.33-.02-.5-.05.31-.55.5-1.21.5-1.95 0-.55.45-1 "
             "1-1M18.67 3c-.26 0-.51.1-.71.29L9 12.25 11.75 15l8.96-8.96a.996.996 0 0 0 "
             "0-1.41l-1.34-1.34c-.2-.2-.45-.29-.7-.29zM7 14c-1.66 0-3 1.34-3 3 0 1.31-1.16 2-2 2 .92 1.22 "
             "2.49 2 4 2 2.21 0 4-1.79 4-4 0-1.66-1.34-3-3-3z";
    case FileGlyph::image:  // outlined/image
      return "M19 5v14H5V5h14m0-2H5c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 2h14c1.1 0 2-.9 "
             "2-2V5c0-1.1-.9-2-2-2zm-4.86 8.86-3 3.87L9 13.14 6 17h12l-3.86-5.14z";
    case FileGlyph::musicNote:  // outlined/music_note
      return "m12 3 .01 10.55c-.59-.34-1.27-.55-2-.55a4.001 4.001 0 1 0 0 8c2.22 0 3.99-1.79 "
             "3.99-4V7h4V3h-6zm-1.99 16c-1.1 0-2-.9-2-2s.9-2 2-2 2 .9 2 2-.9 2-2 2z";
    case FileGlyph::movie:  // outlined/movie
      return "M4 6.47 5.76 10H20v8H4V6.47M22 4h-4l2 4h-3l-2-4h-2l2 4h-3l-2-4H8l2 4H7L5 4H4c-1.1 0-1.99.9-1.99 "
             "2L2 18c0 1.1.9 2 2 2h16c1.1 0 2-.9 2-2V4z";
    case FileGlyph::folderZip:  // outlined/folder_zip
      return "M20 6h-8l-2-2H4c-1.1 0-1.99.9-1.99 2L2 18c0 1.1.9 2 2 2h16c1.1 0 2-.9 2-2V8c0-1.1-.9-2-2-2zm-4 "
             "10h2v-2h-2v-2h2v-2h-2V8h4v10h-4v-2zm0 0h-2v2H4V6h5.17l2 2H14v2h2v2h-2v2h2v2z";
    case FileGlyph::description:  // outlined/description
      return "M8 16h8v2H8zm0-4h8v2H8zm6-10H6c-1.1 0-2 .9-2 2v16c0 1.1.89 2 1.99 2H18c1.1 0 2-.9 2-2V8l-6-6zm4 "
             "18H6V4h7v5h5v11z";
    case FileGlyph::memory:  // plain/memory
      return "M15 9H9v6h6V9zm-2 4h-2v-2h2v2zm8-2V9h-2V7c0-1.1-.9-2-2-2h-2V3h-2v2h-2V3H9v2H7c-1.1 0-2 .9-2 "
             "2v2H3v2h2v2H3v2h2v2c0 1.1.9 2 2 2h2v2h2v-2h2v2h2v-2h2c1.1 0 2-.9 2-2v-2h2v-2h-2v-2h2zm-4 "
             "6H7V7h10v10z";
    case FileGlyph::notes:  // outlined/notes
      return "M21 11.01 3 11v2h18zM3 16h12v2H3zM21 6H3v2.01L21 8z";
    case FileGlyph::blankFile:  // outlined/insert_drive_file
      return "M14 2H6c-1.1 0-1.99.9-1.99 2L4 20c0 1.1.89 2 1.99 2H18c1.1 0 2-.9 2-2V8l-6-6zM6 20V4h7v5h5v11H6z";
  }
  return "";
}

const QPainterPath& fileGlyphPath(FileGlyph glyph) {
  static QHash<int, QPainterPath> cache;
  auto it = cache.find(int(glyph));
  if (it == cache.end())
    it = cache.insert(int(glyph), SvgPathData::parse(QString::fromLatin1(fileGlyphPathData(glyph))));
  return *it;
}

OpenSourceNotice fileGlyphNotice() {
  return {QStringLiteral("Material Design Icons"), QStringLiteral("Apache 2.0"),
          QStringLiteral("The file-kind glyphs come from Material Design Icons by Google, licensed under the "
                         "Apache License, Version 2.0 (http://www.apache.org/licenses/LICENSE-2.0).")};
}

}  // namespace quorindal
