// The editing controller over a real QsciScintilla: the whole text in and out, one undo step
// per replacement, and places given in UTF-16 columns whatever the bytes Scintilla counts.
#include "ui/screens/editor/scintilla_editing_controller.h"

#include "support/qt_printers.h"
#include "ui/screens/editor/text_positions.h"

#include "ui/screens/editor/qsci.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

TEST(TextPositions, BytesAndUtf16ColumnsOfAccentsAndEmoji) {
  const QByteArray line = QStringLiteral("é😀x").toUtf8();  // 2 + 4 + 1 bytes; 1 + 2 + 1 units
  struct Case {
    int column, bytes;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 2}, Case{3, 6}, Case{4, 7}, Case{9, 7}, Case{-1, 0}}) {
    EXPECT_EQ(utf8OffsetOf(line, c.column), c.bytes) << c.column;
    if (c.column >= 0 && c.column <= 4) {
      EXPECT_EQ(utf16ColumnOf(line, c.bytes), c.column) << c.bytes;
    }
  }
  // Inside a character: back to its start.
  EXPECT_EQ(utf8OffsetOf(line, 2), 2);   // between the emoji's surrogates
  EXPECT_EQ(utf16ColumnOf(line, 1), 0);  // inside é
  EXPECT_EQ(utf16ColumnOf(line, 4), 1);  // inside the emoji
  EXPECT_EQ(utf16ColumnOf(line, 99), 4);
}

TEST(ScintillaEditingController, TextUndoAndPlacesWithAccentsAndEmoji) {
  ScintillaEditingController controller(QStringLiteral("café\nœuf 😀 x\n"), 4);
  EXPECT_EQ(controller.text(), QStringLiteral("café\nœuf 😀 x\n"));
  EXPECT_FALSE(controller.canUndo()) << "the loaded text is where undo starts";
  EXPECT_EQ(controller.lineCount(), 3);
  EXPECT_EQ(controller.indentSize(), 4);

  controller.setCaret({1, 7});  // after "œuf 😀 "
  EXPECT_EQ(controller.caret(), (TextPosition{1, 7}));
  EXPECT_EQ(controller.view().SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 6 + 10);
  controller.select({0, 4}, {1, 6});
  EXPECT_EQ(controller.selection(), (std::pair{TextPosition{0, 4}, TextPosition{1, 6}}));
  EXPECT_EQ(controller.view().selectedText(), QStringLiteral("\nœuf 😀"));
  controller.setCaret({1, 5});  // between the surrogates: before the emoji
  EXPECT_EQ(controller.caret(), (TextPosition{1, 4}));

  int changes = 0;
  QObject::connect(&controller, &EditingController::textChanged, [&] { ++changes; });
  controller.replaceText(QStringLiteral("ünïcode 🎉\n"));
  EXPECT_GE(changes, 1);
  EXPECT_EQ(controller.text(), QStringLiteral("ünïcode 🎉\n"));
  EXPECT_TRUE(controller.canUndo());
  controller.undo();  // one step back to the whole old text
  EXPECT_EQ(controller.text(), QStringLiteral("café\nœuf 😀 x\n"));
  EXPECT_FALSE(controller.canUndo());
  EXPECT_TRUE(controller.canRedo());
  controller.redo();
  EXPECT_EQ(controller.text(), QStringLiteral("ünïcode 🎉\n"));
}

TEST(ScintillaEditingController, AViewGivenToAParentThatGoesFirstIsNotDeletedTwice) {
  auto controller = std::make_unique<ScintillaEditingController>("x", 2);
  {
    QWidget parent;
    controller->view().setParent(&parent);
  }
  controller.reset();
  SUCCEED();
}

}  // namespace
}  // namespace quorindal
