// Texts that wrap inside the controls' box layouts get the height of all their lines in a shown
// window, not the one line a fixed-height text would keep.
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_secret_field.h"
#include "ui/widgets/vo_switch.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"

#include "widget_test_support.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace quorindal::test {
namespace {

const QString kLong = QStringLiteral(
    "Add a host or import your ssh_config. You can also type user@host:port in the command field, "
    "and this sentence goes on long enough to need several lines in a narrow column.");

// The text of `root` that says `text`.
VoText* textSaying(QWidget* root, const QString& text) {
  for (VoText* shown : root->findChildren<VoText*>()) {
    if (shown->text() == text) return shown;
  }
  return nullptr;
}

TEST(WrappingTexts, TakeTheLinesTheyNeedInsideTheControls) {
  struct Case {
    const char* control;
    std::function<QWidget*()> make;
  } cases[] = {
      {"empty state body", [] { return new VoEmptyState({.title = "No hosts", .body = kLong}); }},
      {"switch description",
       [] {
         return new VoSwitch(
             false, [](bool) {}, "Ephemeral links", kLong);
       }},
      {"text field help", [] { return new VoTextField({.help = kLong}); }},
      {"field hint", [] { return new VoField("Group", new QWidget, kLong); }},
      {"secret field note",
       [] {
         auto* field = new VoSecretField("Password", QStringLiteral("hunter2"), true, false, false, kLong);
         field->toggleReveal();
         return field;
       }},
  };
  for (const Case& c : cases) {
    TestWindow window({260, 600});
    auto* column = new QVBoxLayout(&window);
    QWidget* control = c.make();
    column->addWidget(control);
    column->addStretch(1);
    QApplication::processEvents();
    VoText* text = textSaying(control, kLong);
    ASSERT_NE(text, nullptr) << c.control;
    ASSERT_TRUE(text->isVisible()) << c.control;
    const int lineHeight = int(voLineHeight(text->style()));
    EXPECT_GT(text->shownLineCount(), 2) << c.control;
    EXPECT_GE(text->height(), text->shownLineCount() * lineHeight) << c.control;
  }
}

}  // namespace
}  // namespace quorindal::test
