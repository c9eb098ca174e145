/*
 * Checks the marker colours of groups and how the dot and the file icons use them. A marker is
 * turned into a shade by the theme in force, and a file kind into a marker or none, in which case
 * the muted ink stands in. The widgets are then laid out or painted for real, to see that size,
 * colour and accessible name follow from the same choice.
 */
#include "ui/theme/group_colors.h"
#include "l10n/app_localizations.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/file_kind_icon.h"
#include "ui/theme/group_dot.h"
#include "ui/theme/vo.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

const VoColors kDark = colorsForThemeId("graphite", VoBrightness::dark);
// The id names the theme, so papier stays light although the platform is given as dark.
const VoColors kLight = colorsForThemeId("papier", VoBrightness::dark);

// One row per marker: its shade on dark themes, its shade on light ones, then its two labels.
TEST(GroupColorsTest, ShadesAndNamesOfEveryMarker) {
  struct Row {
    GroupColor marker;
    quint32 dark;
    quint32 light;
    const char* english;
    const char* french;
  };
  const Row rows[] = {
      {GroupColor::slate, 0x94A3B8, 0x64748B, "Slate", "Ardoise"},
      {GroupColor::blue, 0x7FA6D6, 0x4F7CAC, "Blue", "Bleu"},
      {GroupColor::teal, 0x6FBFB9, 0x3F8F8A, "Teal", "Sarcelle"},
      {GroupColor::violet, 0xA794D9, 0x7D6BB0, "Violet", "Violet"},
      {GroupColor::rose, 0xD69AB3, 0xB0708A, "Rose", "Rose"},
      {GroupColor::orange, 0xE0A97F, 0xC08457, "Orange", "Orange"},
      {GroupColor::brown, 0xB39478, 0x8C6E54, "Brown", "Brun"},
      {GroupColor::graphite, 0x9E9E9E, 0x6B6B6B, "Graphite", "Graphite"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.english);
    EXPECT_EQ(groupColorOf(r.marker, kDark), voHex(r.dark));
    EXPECT_EQ(groupColorOf(r.marker, kLight), voHex(r.light));
    EXPECT_EQ(groupColorLabel(lookupAppLocalizations(QLocale("en")), r.marker), r.english);
    EXPECT_EQ(groupColorLabel(lookupAppLocalizations(QLocale("fr")), r.marker), r.french);
  }
  // Every dark theme takes the dark column, whatever its id.
  EXPECT_EQ(groupColorOf(GroupColor::teal, colorsForThemeId("encre", VoBrightness::light)), voHex(0x6FBFB9));
  EXPECT_EQ(groupColorLabel(lookupAppLocalizations(QLocale("en")), std::nullopt), "No marker");
  EXPECT_EQ(groupColorLabel(lookupAppLocalizations(QLocale("fr")), std::nullopt), QString::fromUtf8("Aucun repère"));
}

// Margins and spacing are zero, so the label's x is exactly the width the dot takes: 0 without a
// marker, 8 with one.
TEST(GroupDotTest, NoMarkerTakesNoSpaceInARow) {
  QWidget row;
  auto* layout = new QHBoxLayout(&row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* dot = new GroupDot(std::nullopt, 8);
  auto* label = new QLabel("web-1");
  layout->addWidget(dot);
  layout->addWidget(label);
  // Takes the spare width, so the label stays against the dot instead of being spread along the
  // row.
  layout->addStretch();
  row.resize(200, 20);
  row.show();
  layout->activate();
  EXPECT_EQ(dot->size(), QSize(0, 0));
  EXPECT_EQ(label->x(), 0);

  dot->setColor(GroupColor::rose);
  // Applies the layout now; otherwise the new size would wait for the event loop, which this test
  // does not run.
  layout->activate();
  EXPECT_EQ(dot->size(), QSize(8, 8));
  EXPECT_EQ(label->x(), 8);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(dot);
  ASSERT_TRUE(a);
  // The dot's colour reaches a screen reader as the marker's label.
  EXPECT_EQ(a->text(QAccessible::Name), "Rose");
}

// Kinds may share a marker, as image, audio and video do with orange, so the id is what tells them
// apart.
TEST(FileKindIconTest, MarkersAndColoursByKind) {
  struct Case {
    FileKind kind;
    std::optional<GroupColor> marker;
    const char* id;
  };
  const Case cases[] = {
      {FileKind::folder, GroupColor::blue, "folder"},
      {FileKind::symlink, std::nullopt, "symlink"},
      {FileKind::code, GroupColor::violet, "code"},
      {FileKind::script, GroupColor::teal, "script"},
      {FileKind::data, GroupColor::slate, "data"},
      {FileKind::markup, GroupColor::brown, "markup"},
      {FileKind::style, GroupColor::rose, "style"},
      {FileKind::image, GroupColor::orange, "image"},
      {FileKind::audio, GroupColor::orange, "audio"},
      {FileKind::video, GroupColor::orange, "video"},
      {FileKind::archive, GroupColor::graphite, "archive"},
      {FileKind::document, GroupColor::brown, "document"},
      {FileKind::executable, GroupColor::graphite, "executable"},
      {FileKind::text, std::nullopt, "text"},
      {FileKind::other, std::nullopt, "other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(fileKindMarker(c.kind), c.marker);
    EXPECT_EQ(fileKindId(c.kind), c.id);
    const QColor visible = fileKindColor({c.kind, false}, kLight);
    // A kind without a marker has no shade of its own and takes the muted ink even when visible.
    EXPECT_EQ(visible, c.marker ? groupColorOf(*c.marker, kLight) : kLight.inkMuted);
    // Hidden entries are muted whatever their kind.
    EXPECT_EQ(fileKindColor({c.kind, true}, kDark), kDark.inkMuted);
  }
}

// For a folder the first flag picks the open form and the second the rounded one over the
// outlined. A symlink has one glyph and ignores both.
TEST(FileKindIconTest, GlyphsParseAndFolderVariantsDiffer) {
  EXPECT_EQ(fileKindGlyph(FileKind::folder, true, true), FileGlyph::folderOpenRounded);
  EXPECT_EQ(fileKindGlyph(FileKind::folder, true, false), FileGlyph::folderOpenOutlined);
  EXPECT_EQ(fileKindGlyph(FileKind::folder, false, true), FileGlyph::folderRounded);
  EXPECT_EQ(fileKindGlyph(FileKind::folder, false, false), FileGlyph::folderOutlined);
  EXPECT_EQ(fileKindGlyph(FileKind::symlink, true, true), FileGlyph::link);
  // Walks the enum by number, so blankFile has to stay the last value; a glyph placed after it
  // would not be checked.
  for (int g = 0; g <= int(FileGlyph::blankFile); ++g) {
    SCOPED_TRACE(g);
    const QRectF bounds = fileGlyphPath(FileGlyph(g)).boundingRect();
    EXPECT_GT(bounds.width(), 8);
    // Glyphs are drawn in a box 24 units wide, and one that sticks out would be cut off.
    EXPECT_GE(bounds.left(), 0);
    EXPECT_LE(bounds.right(), 24);
  }
}

TEST(FileKindIconTest, PaintsTheGlyphInItsKindColour) {
  // Returns the first fully opaque pixel, row by row from the top. Softened edges are blended and
  // would not match, so they are passed over; an icon that paints nothing gives an invalid colour,
  // which fails the comparison.
  auto dominant = [](FileKindIcon& icon) {
    QImage image(icon.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which could pass for painted ones.
    image.fill(Qt::transparent);
    // Empty flags leave out the window background, which would otherwise be opaque and be found
    // first.
    icon.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y).alpha() == 255) return image.pixelColor(x, y);
      }
    }
    return QColor();
  };
  // The icons have no parent, so they are compared with the palette given for no widget.
  const VoColors shown = Vo::of(nullptr).colors;
  FileKindIcon folder({FileKind::folder, false}, 48);
  EXPECT_EQ(dominant(folder), groupColorOf(GroupColor::blue, shown));
  FileKindIcon hidden({FileKind::folder, true}, 48);
  EXPECT_EQ(dominant(hidden), shown.inkMuted);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&hidden);
  ASSERT_TRUE(a);
  // Hiding an entry mutes its colour but leaves its name as it was.
  EXPECT_EQ(a->text(QAccessible::Name), "folder");
}

}  // namespace
}  // namespace quorindal
