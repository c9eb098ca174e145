#include "ui/theme/file_kind_icon.h"

#include "ui/theme/brand_mark.h"
#include "ui/theme/group_colors.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_image_accessible.h"
#include "ui/theme/vo_theme_service.h"

#include <QPainter>

namespace quorindal {

std::optional<GroupColor> fileKindMarker(FileKind kind) {
  switch (kind) {
    case FileKind::folder:
      return GroupColor::blue;
    case FileKind::code:
      return GroupColor::violet;
    case FileKind::script:
      return GroupColor::teal;
    case FileKind::data:
      return GroupColor::slate;
    case FileKind::markup:
      return GroupColor::brown;
    case FileKind::style:
      return GroupColor::rose;
    case FileKind::image:
    case FileKind::audio:
    case FileKind::video:
      return GroupColor::orange;
    case FileKind::archive:
      return GroupColor::graphite;
    case FileKind::document:
      return GroupColor::brown;
    case FileKind::executable:
      return GroupColor::graphite;
    case FileKind::symlink:
    case FileKind::text:
    case FileKind::other:
      return std::nullopt;
  }
  return std::nullopt;
}

QColor fileKindColor(const FileKindInfo& info, const VoColors& colors) {
  const auto marker = fileKindMarker(info.kind);
  if (!marker || info.hidden) return colors.inkMuted;
  return groupColorOf(*marker, colors);
}

FileGlyph fileKindGlyph(FileKind kind, bool expanded, bool rounded) {
  switch (kind) {
    case FileKind::folder:
      if (expanded) return rounded ? FileGlyph::folderOpenRounded : FileGlyph::folderOpenOutlined;
      return rounded ? FileGlyph::folderRounded : FileGlyph::folderOutlined;
    case FileKind::symlink:
      return FileGlyph::link;
    case FileKind::code:
      return FileGlyph::code;
    case FileKind::script:
      return FileGlyph::terminal;
    case FileKind::data:
      return FileGlyph::dataObject;
    case FileKind::markup:
      return FileGlyph::article;
    case FileKind::style:
      return FileGlyph::brush;
    case FileKind::image:
      return FileGlyph::image;
    case FileKind::audio:
      return FileGlyph::musicNote;
    case FileKind::video:
      return FileGlyph::movie;
    case FileKind::archive:
      return FileGlyph::folderZip;
    case FileKind::document:
      return FileGlyph::description;
    case FileKind::executable:
      return FileGlyph::memory;
    case FileKind::text:
      return FileGlyph::notes;
    case FileKind::other:
      return FileGlyph::blankFile;
  }
  return FileGlyph::blankFile;
}

QString fileKindId(FileKind kind) {
  static const char* const kIds[] = {"folder",  "symlink",  "code",       "script", "data",
                                     "markup",  "style",    "image",      "audio",  "video",
                                     "archive", "document", "executable", "text",   "other"};
  return QString::fromLatin1(kIds[int(kind)]);
}

FileKindIcon::FileKindIcon(const FileKindInfo& info, int size, bool expanded, bool rounded, QWidget* parent)
    : QWidget(parent), info_(info), size_(size), expanded_(expanded), rounded_(rounded) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TranslucentBackground);
  setVoImageLabel(this, fileKindId(info.kind));
  voWatch(this);
}

void FileKindIcon::setInfo(const FileKindInfo& info) {
  if (info == info_) return;
  info_ = info;
  setVoImageLabel(this, fileKindId(info.kind));
  update();
}

void FileKindIcon::setExpanded(bool expanded) {
  if (expanded == expanded_) return;
  expanded_ = expanded;
  update();
}

void FileKindIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setTransform(brandMarkTransform(size()), true);
  painter.fillPath(fileGlyphPath(glyph()), fileKindColor(info_, Vo::of(this).colors));
}

}  // namespace quorindal
