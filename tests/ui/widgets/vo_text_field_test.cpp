/*
 * Tests the text field as a user meets it: focus, border, hint, clipboard buttons, masking and
 * input filters. Most tests fill a VoTextFieldOptions, hand it to the Field helper, which shows a
 * real field in a window with a manual clock, then send clicks and keys and read text, colours or
 * the system clipboard. The clipboard is shared by the whole process, so tests that depend on its
 * content set it first. The autofocus test builds its own window, because there the order of
 * building and showing is what matters.
 */
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_toasts.h"

#include "support/manual_clock.h"
#include "widget_test_support.h"

#include <QClipboard>
#include <QLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gmock/gmock.h>

using namespace quorindal;
using namespace quorindal::test;
using namespace std::chrono_literals;

namespace {

// One shown field with its window and clock. The options are taken by value, so a test can change
// its own copy afterwards and build a second Field from it without touching the first.
struct Field {
  explicit Field(VoTextFieldOptions options) {
    field = new VoTextField(std::move(options), &window);
    field->setGeometry(20, 20, 300, 80);
    field->setClock(&clock);
    field->show();
    // Lets the queued show and layout work finish, so positions and visibility can be read
    // straight away.
    QApplication::processEvents();
  }
  // The body runs before the members are destroyed, so a toast still on show goes while its window
  // exists.
  ~Field() { VoToasts::dismiss(); }
  // Null when the editor is not a QLineEdit; the tests that call this leave maxLines at its
  // default.
  QLineEdit* line() const { return qobject_cast<QLineEdit*>(field->editor()); }
  // Searches by object name and gives null for a button the field was built without, which the
  // clipboard group test uses to see which ones exist.
  VoIconButton* button(const char* key) const { return field->findChild<VoIconButton*>(key); }

  TestWindow window;
  ManualClock clock;
  VoTextField* field;
};

// Keys typed where the keyboard is, as a person types them (not sent to the field itself).
void typeAtFocus(const QString& text) {
  QTest::keyClicks(static_cast<QWidget*>(nullptr), text);
  QApplication::processEvents();
}

// A field asking for the focus gets the keystrokes once it shows in its window, however the
// screen built it: before its window showed, or on a page that shows later.
TEST(VoTextField, AutofocusTakesTheKeystrokesOnceShownInItsWindow) {
  for (const bool pageShownLater : {false, true}) {
    TestWindow window;
    auto* other = new QLineEdit(&window);  // where the focus would otherwise be
    other->show();
    other->setFocus();
    auto* page = new QWidget(&window);
    page->setGeometry(0, 40, 400, 200);
    page->setVisible(!pageShownLater);
    auto* column = new QVBoxLayout(page);
    // Built outside any window, then put in a layout, as screens build their forms.
    auto* field = new VoTextField({.autofocus = true});
    // On a visible page, a layout shows a newly added widget through a queued call. The events
    // therefore have to run before any typing, or the field would not be shown yet.
    column->addWidget(field);
    QApplication::processEvents();
    if (pageShownLater) {
      typeAtFocus("x");
      EXPECT_EQ(other->text(), "x") << "a hidden field takes nothing";
      page->show();
      QApplication::processEvents();
    }
    typeAtFocus("secret");
    EXPECT_EQ(field->text(), "secret") << pageShownLater;
  }
}

TEST(VoTextField, BorderFollowsFocusHoverAndError) {
  const VoColors c = Vo::of(nullptr).colors;
  const QColor hoverLine = voLerpColor(c.lineStrong(), c.ink, 0.25);
  struct Case {
    const char* what;
    bool enabled;
    bool error;
    bool focused;
    bool hovered;
    QColor color;
    int width;
  };
  // The colour is decided by error first, then focus, then hover, and a disabled field ignores
  // hover. The width depends on focus alone: an unfocused error keeps 1 pixel, a focused one gets
  // 2.
  const Case cases[] = {
      {"idle", true, false, false, false, c.lineStrong(), 1},
      {"hovered", true, false, false, true, hoverLine, 1},
      {"hovered but disabled", false, false, false, true, c.lineStrong(), 1},
      {"focused", true, false, true, false, c.accent, 2},
      {"error, unfocused", true, true, false, true, c.danger, 1},
      {"error, focused", true, true, true, false, c.danger, 2},
  };
  for (const Case& k : cases) {
    VoTextFieldOptions options;
    options.enabled = k.enabled;
    options.help = QString("Help");
    if (k.error) options.error = QString("Bad port");
    Field f(options);
    if (k.focused) f.field->editor()->setFocus();
    if (k.hovered) hoverEnter(f.field->box());
    EXPECT_EQ(f.field->borderColor(), k.color) << k.what;
    EXPECT_EQ(f.field->borderWidth(), k.width) << k.what;
    // A text view may exist and be hidden, so the checks look for the wording and for visibility
    // together.
    const auto texts = f.field->findChildren<VoText*>();
    const bool showsError =
        std::any_of(texts.begin(), texts.end(), [](VoText* t) { return t->text() == "Bad port" && t->isVisible(); });
    const bool showsHelp =
        std::any_of(texts.begin(), texts.end(), [](VoText* t) { return t->text() == "Help" && t->isVisible(); });
    EXPECT_EQ(showsError, k.error) << k.what;
    EXPECT_EQ(showsHelp, !k.error) << k.what << ": the error line replaces the help line";
  }
}

TEST(VoTextField, HintShowsOnlyWhileEmptyAndSitsWhereTheTextStarts) {
  VoTextFieldOptions options;
  options.hint = QString("Search hosts");
  Field plain(options);
  EXPECT_TRUE(plain.field->hintView()->isVisible());
  // Text starts 12 pixels in; with a prefix, below, it starts at 36, and the hint has to move
  // along with it.
  EXPECT_EQ(plain.field->hintView()->x(), 12);
  QTest::keyClicks(plain.line(), "w");
  EXPECT_FALSE(plain.field->hintView()->isVisible());
  QTest::keyClick(plain.line(), Qt::Key_Backspace);
  EXPECT_TRUE(plain.field->hintView()->isVisible());

  options.prefix = new QWidget;
  Field prefixed(options);
  EXPECT_EQ(prefixed.field->hintView()->x(), 36);

  VoTextFieldOptions multi;
  multi.hint = QString("Notes");
  multi.maxLines = 4;
  Field notes(multi);
  EXPECT_TRUE(notes.field->isMultiLine());
  EXPECT_EQ(notes.field->hintView()->y(), 9);
  EXPECT_EQ(notes.field->box()->layout()->contentsMargins().top(), 8);
}

TEST(VoTextField, ObscuredCopyClearsTheClipboard30sLaterOnlyIfUnchanged) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  struct Case {
    const char* what;
    bool obscure;
    bool userCopiesElse;
    QString expectedAfter;
  };
  // All three rows copy the same text and wait the same time. Only the first ends empty: the
  // second holds text that is no longer the secret, and the third was never secret.
  const Case cases[] = {
      {"obscure, untouched clipboard is cleared", true, false, ""},
      {"obscure, user copied something else", true, true, "other"},
      {"plain field is never cleared", false, false, "s3cret"},
  };
  for (const Case& k : cases) {
    VoTextFieldOptions options;
    options.obscure = k.obscure;
    options.copyable = true;
    Field f(options);
    EXPECT_FALSE(f.button("field-copy")->isInteractive()) << "copy is disabled while empty";
    f.field->setText("s3cret");
    QTest::mouseClick(f.button("field-copy"), Qt::LeftButton);
    EXPECT_EQ(clipboard->text(), "s3cret");
    if (k.userCopiesElse) clipboard->setText("other");
    // Stops 1 ms short of 30 s, so the two checks pin the clearing to the exact millisecond.
    f.clock.advance(29999ms);
    EXPECT_FALSE(clipboard->text().isEmpty()) << k.what;
    f.clock.advance(1ms);
    EXPECT_EQ(clipboard->text(), k.expectedAfter) << k.what;
  }
}

TEST(VoTextField, PasteReplacesTheSelectionOrAppends) {
  QGuiApplication::clipboard()->setText("xyz");
  QStringList changes;
  VoTextFieldOptions options;
  options.pasteable = true;
  options.onChanged = [&](const QString& t) { changes << t; };
  Field f(options);
  f.field->setText("hello");
  f.line()->setFocus();
  // Selects three characters from position 1, the "ell" of "hello". Pasting "xyz" over them gives
  // "hxyzo" and leaves the cursor behind the insertion, at 1 + 3 = 4.
  f.line()->setSelection(1, 3);
  QTest::mouseClick(f.button("field-paste"), Qt::LeftButton);
  EXPECT_EQ(f.field->text(), "hxyzo");
  EXPECT_EQ(f.line()->cursorPosition(), 4);
  // One entry only: the paste reports a change, but the earlier setText() from code does not.
  EXPECT_EQ(changes, QStringList{"hxyzo"});

  Field fresh(options);
  fresh.field->setText("hello");
  QTest::mouseClick(fresh.button("field-paste"), Qt::LeftButton);
  EXPECT_EQ(fresh.field->text(), "helloxyz") << "no selection: appended";

  QGuiApplication::clipboard()->setText("");
  QTest::mouseClick(fresh.button("field-paste"), Qt::LeftButton);
  EXPECT_EQ(fresh.field->text(), "helloxyz") << "an empty clipboard pastes nothing";
}

TEST(VoTextField, ClipboardGroupHoldsTheRightButtons) {
  struct Case {
    bool obscure, copyable, pasteable;
    QStringList buttons;
  };
  // Asking for copy brings paste along, but paste alone does not bring copy. Reveal joins only a
  // group that exists anyway, so an obscured field with neither option has no buttons and yet
  // stays masked.
  const Case cases[] = {
      {false, false, true, {"field-paste"}},
      {true, false, true, {"field-reveal", "field-paste"}},
      {false, true, false, {"field-copy", "field-paste"}},
      {true, true, true, {"field-reveal", "field-copy", "field-paste"}},
      {true, false, false, {}},
  };
  for (const Case& k : cases) {
    VoTextFieldOptions options;
    options.obscure = k.obscure;
    options.copyable = k.copyable;
    options.pasteable = k.pasteable;
    Field f(options);
    QStringList found;
    // Fixes the order of the found names, so the comparison says which buttons exist and not how
    // they are laid out.
    for (const char* key : {"field-reveal", "field-copy", "field-paste"}) {
      if (f.button(key)) found << key;
    }
    EXPECT_EQ(found, k.buttons);
    EXPECT_EQ(f.field->isMasked(), k.obscure);
  }
}

TEST(VoTextField, RevealFlipsMaskAndTooltip) {
  VoTextFieldOptions options;
  options.obscure = true;
  // Needed for the reveal button to exist at all: obscure alone creates no button group.
  options.pasteable = true;
  Field f(options);
  EXPECT_EQ(f.line()->echoMode(), QLineEdit::Password);
  // The tooltip names what the next click will do, not the present state, so it changes together
  // with the echo mode.
  EXPECT_EQ(f.button("field-reveal")->toolTip(), "Reveal");
  QTest::mouseClick(f.button("field-reveal"), Qt::LeftButton);
  EXPECT_EQ(f.line()->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(f.button("field-reveal")->toolTip(), "Hide");
}

TEST(VoTextField, DigitsOnlyKeepsDigits) {
  QStringList changes;
  VoTextFieldOptions options;
  options.inputFormatters = digitsOnly();
  options.onChanged = [&](const QString& t) { changes << t; };
  Field f(options);
  QTest::keyClicks(f.line(), "a1b2");
  EXPECT_EQ(f.field->text(), "12");
  // Only the last report is compared, so it stays open whether a rejected letter causes a report
  // of its own.
  EXPECT_EQ(changes.last(), "12");
}

TEST(VoTextField, RecoveryKeyFilterFormatsWhileTyping) {
  VoTextFieldOptions options;
  options.inputFormatters = {recoveryKeyInputFilter()};
  Field f(options);
  QTest::keyClicks(f.line(), "abcde");
  // The fifth letter brings in the dash after the first four. The text is then six characters
  // long, and the cursor has to count the dash too, or the next key would land before the "E".
  EXPECT_EQ(f.field->text(), "ABCD-E");
  EXPECT_EQ(f.line()->cursorPosition(), 6);
}

}  // namespace
