#pragma once

#include "core/file_kind.h"
#include "core/group_color.h"
#include "ui/theme/file_glyphs.h"
#include "ui/theme/vo_colors.h"

#include <QWidget>

#include <optional>

namespace quorindal {

// The marker colour a kind is drawn in, or none (muted ink).
std::optional<GroupColor> fileKindMarker(FileKind kind);
// inkMuted for kinds without a marker and for hidden entries, else the marker's colour.
QColor fileKindColor(const FileKindInfo& info, const VoColors& colors);
// The glyph of a kind; folders open when `expanded`, rounded when `rounded`.
FileGlyph fileKindGlyph(FileKind kind, bool expanded, bool rounded);
// The kind's identifier ("folder", "image", …), also its accessibility label.
QString fileKindId(FileKind kind);

// The glyph of a classified directory entry at `size`, in its kind's colour.
class FileKindIcon : public QWidget {
  Q_OBJECT
 public:
  FileKindIcon(const FileKindInfo& info, int size, bool expanded = false, bool rounded = false,
               QWidget* parent = nullptr);

  void setInfo(const FileKindInfo& info);
  void setExpanded(bool expanded);
  const FileKindInfo& info() const { return info_; }
  FileGlyph glyph() const { return fileKindGlyph(info_.kind, expanded_, rounded_); }

  QSize sizeHint() const override { return {size_, size_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  FileKindInfo info_;
  int size_;
  bool expanded_;
  bool rounded_;
};

}  // namespace quorindal
