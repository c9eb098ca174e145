/*
 * Edits styles through the inspector's rules, box, layout, fonts and animations tabs and checks
 * that the changes arrive in a real page. A change goes from a widget or dialog to the page, and
 * the inspector then reads the element again and rebuilds the tab. The tests therefore wait first
 * for the page's computed value, then for the inspector's data, and look widgets up again instead
 * of keeping old pointers. The last test works the colour dialog alone and records what it sends
 * through its callback.
 */
#include "inspector_page_fixture.h"

#include "ui/screens/browser/browser_color_dialog.h"
#include "ui/screens/browser/browser_devtools.h"
#include "ui/screens/browser/browser_inspector.h"
#include "ui/screens/browser/browser_style_views.h"
#include "ui/widgets/vo_badge.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_segmented.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_switch.h"
#include "ui/widgets/vo_tabs.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "web/inspector/web_inspector.h"

#include <QApplication>
#include <QLineEdit>

namespace quorindal::test {
namespace {

// The order of the rules matters: the tests read .imp as cssRules[1], with the @font-face rule at
// 0. The family Unused is declared but applied nowhere, and the animation runs without end so that
// it is still running when its tab opens.
const QByteArray kStylePage =
    "<html><head><style>"
    "@font-face { font-family: Unused; src: local(Arial); }"
    ".imp { color: rgb(10, 20, 30) !important; margin-top: 3px; width: 120px; }"
    ".grid { display: grid; grid-template-columns: 40px 60px; gap: 4px; }"
    "@keyframes fade { from { opacity: 0.2 } to { opacity: 1 } }"
    ".anim { animation: fade 5s linear infinite; }"
    "</style></head><body>"
    "<p id='bare' style='font-family: Foo, Bar, serif'>bare</p>"
    "<div id='imp' class='imp'>imp</div>"
    "<div id='grid' class='grid'><span>a</span><span>b</span></div>"
    "<div id='anim' class='anim'>anim</div>"
    "</body></html>";

// The style tabs of the inspector on a real page: each change reaches the page, and the tab is
// built again from what the page then reports.
class DevToolsStylesTest : public InspectorPageFixture {
 protected:
  void SetUp() override {
    InspectorPageFixture::SetUp();
    openPage("/style.html", kStylePage);
  }
  // Asks the page itself, not the inspector. Both arguments are pasted into quoted JavaScript
  // strings, so they must not contain quotes.
  QString computed(const QString& id, const QString& property) {
    return eval(
        *page,
        QStringLiteral("getComputedStyle(document.getElementById('%1')).getPropertyValue('%2')").arg(id, property));
  }
  // Looks in the details the inspector last read, which can lag behind the page. With nothing
  // selected or no match it returns a default rule, so callers that use props.last() need the
  // selector to be present.
  CssRule ruleOf(const QString& selector) {
    const ElementDetailsPtr details = page->inspector().selected.value();
    // The conditional yields a temporary list that the loop keeps alive until it ends.
    for (const CssRule& rule : details ? details->rules : QList<CssRule>{}) {
      if (rule.selector == selector) return rule;
    }
    return {};
  }
};

TEST_F(DevToolsStylesTest, AnElementWithoutRulesShowsItsEmptyInlineCardAndTheNote) {
  // The span has no inline style and no selector of the page's stylesheet matches it, though its
  // parent is the grid.
  select("#grid span");
  ASSERT_TRUE(qobject_cast<BrowserRulesView*>(panel->detailView()));
  QWidget* inlineCard = inView("devtools-rule-inline");
  ASSERT_TRUE(inlineCard);
  auto* empty = inlineCard->findChild<VoText*>("devtools-rule-empty");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->text(), "{ }");
  EXPECT_TRUE(inlineCard->findChild<VoIconButton*>("devtools-rule-add-inline"));
  ASSERT_TRUE(inView<VoText>("devtools-rules-none"));
  EXPECT_EQ(inView<VoText>("devtools-rules-none")->text(), "No stylesheet rule applies to this element.");

  // An element with a rule has the placeholder card first and no note.
  select("#imp");
  auto* rules = qobject_cast<BrowserRulesView*>(panel->detailView());
  ASSERT_TRUE(rules);
  EXPECT_TRUE(inView("devtools-rule-inline"));
  EXPECT_FALSE(inView("devtools-rules-none"));
}

TEST_F(DevToolsStylesTest, EditingAnImportantDeclarationFromTheKeyboardKeepsItImportantAndOffMovesLast) {
  select("#imp");
  // The id is part of the widgets' object names and is taken once; the edit and the switch below
  // must leave it unchanged for the later lookups to work.
  const QString id = BrowserRulesView::ruleId(ruleOf(".imp"));
  ASSERT_FALSE(id.isEmpty());
  auto* declaration = inView<VoInteractive>("devtools-decl-" + id + "-color");
  ASSERT_TRUE(declaration);
  declaration->setFocus();
  QTest::keyClick(declaration, Qt::Key_Return);
  auto* field = inView<VoTextField>("devtools-decl-edit-color");
  ASSERT_TRUE(field);
  auto* line = qobject_cast<QLineEdit*>(field->editor());
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->hasFocus());
  line->selectAll();
  // The blanks around the value are typed on purpose: the declaration read back below has none.
  QTest::keyClicks(line, "  rgb(0, 0, 255)  ");
  QTest::keyClick(line, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return computed("imp", "color") == "rgb(0, 0, 255)"; }, 10000));
  // The priority is read from the stylesheet itself, because a declaration that had lost it would
  // still compute to the same colour here.
  EXPECT_EQ(eval(*page, "document.styleSheets[0].cssRules[1].style.getPropertyPriority('color')"), "important");
  // The inspector's own copy follows after the page, and the next step needs the tab built from
  // it.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Copied into a local, because ruleOf returns a temporary and begin and end have to belong
        // to the same list.
        const QList<CssDeclaration> props = ruleOf(".imp").props;
        return std::any_of(props.begin(), props.end(), [](const CssDeclaration& d) {
          return d.name == "color" && d.value == "rgb(0, 0, 255)" && d.important;
        });
      },
      10000));

  // Switched off, the declaration is muted without a strike and the page lists it last.
  auto* toggle = inView<VoIconButton>("devtools-decl-toggle-margin-top");
  ASSERT_TRUE(toggle);
  toggle->activate();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ruleOf(".imp").props.last().name == "margin-top"; }, 10000));
  EXPECT_TRUE(ruleOf(".imp").props.last().disabled);
  // With the declaration off, a div falls back to the default margin of zero.
  EXPECT_EQ(computed("imp", "margin-top"), "0px");
  // Lets the tab rebuild before its runs are collected.
  QCoreApplication::processEvents();
  // The rule id is escaped because it may contain characters with a meaning in a pattern.
  // Including it also keeps out the toggle buttons, whose names start with
  // "devtools-decl-toggle-".
  const QList<VoInteractive*> runs =
      inView("devtools-rule-" + id)
          ->findChildren<VoInteractive*>(QRegularExpression("^devtools-decl-" + QRegularExpression::escape(id) + "-"));
  ASSERT_FALSE(runs.isEmpty());
  EXPECT_EQ(runs.last()->objectName(), "devtools-decl-" + id + "-margin-top");
  // Switched on again, the value comes back.
  inView<VoIconButton>("devtools-decl-toggle-margin-top")->activate();
  // The 3px has to survive being switched off, as the page computed 0px in between.
  ASSERT_TRUE(QTest::qWaitFor([&] { return computed("imp", "margin-top") == "3px"; }, 10000));
}

TEST_F(DevToolsStylesTest, DismissingTheColourDialogAfterTryingColoursPutsTheValueBack) {
  select("#imp");
  auto* swatch = inView<VoInteractive>("devtools-swatch-color");
  ASSERT_TRUE(swatch);
  swatch->activate();
  QWidget* hue = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (hue = modal("devtools-color-h")); }, 5000));
  // Live: the page follows the tracks as they move.
  hue->setFocus();
  // Three steps of hue and one of lightness make several trial colours, so dismissing has to
  // return to the value from before the dialog, not to the previous trial.
  for (int i = 0; i < 3; ++i) QTest::keyClick(hue, Qt::Key_PageUp);
  QWidget* lightness = modal("devtools-color-l");
  ASSERT_TRUE(lightness);
  QTest::keyClick(lightness, Qt::Key_PageUp);
  // At least one trial has to arrive before Escape; otherwise the original colour would still be
  // there and the check below would prove nothing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return computed("imp", "color") != "rgb(10, 20, 30)"; }, 10000));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !modal("devtools-color-h"); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return computed("imp", "color") == "rgb(10, 20, 30)"; }, 10000))
      << computed("imp", "color").toStdString();
  // Neither the trials nor the restored value may drop the priority.
  EXPECT_EQ(eval(*page, "document.styleSheets[0].cssRules[1].style.getPropertyPriority('color')"), "important");
}

TEST_F(DevToolsStylesTest, TheBoxNumbersEditTheInlineStyleAndTheContentSizeEditsTheWidth) {
  select("#imp");
  showTab(DetailTab::box);
  ASSERT_TRUE(qobject_cast<BrowserBoxView*>(panel->detailView()));
  // One number of the box drawing: the label it shows and the text its dialog offers. The label
  // leaves out the unit and shows zero as a dash, so 3px appears as "3" and 0px as "-", while the
  // dialog offers the full value.
  struct Case {
    const char* property;
    const char* shown;
    const char* offered;
  };
  for (const Case& c :
       {Case{"margin-top", "3", "3px"}, Case{"margin-right", "-", "0px"}, Case{"border-left-width", "-", "0px"}}) {
    auto* number = inView<VoInteractive>(QStringLiteral("devtools-box-") + c.property);
    ASSERT_TRUE(number) << c.property;
    EXPECT_EQ(number->semanticLabel(), c.shown) << c.property;
    number->activate();
    QWidget* value = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (value = modal("devtools-box-value")); }, 5000));
    EXPECT_EQ(static_cast<VoTextField*>(value)->text(), c.offered) << c.property;
    EXPECT_EQ(static_cast<VoTextField*>(modal("devtools-box-name"))->text(), c.property);
    // Dismissed without saving, so the following cases still see the page's original numbers.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // The dialogs share their object names; the next lookup could find this one if it were still
    // open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modal("devtools-box-value"); }, 5000));
  }
  inView<VoInteractive>("devtools-box-margin-right")->activate();
  QWidget* value = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (value = modal("devtools-box-value")); }, 5000));
  // A fraction, to show that the label keeps it: 7.5px comes back as "7.5".
  static_cast<VoTextField*>(value)->setText("7.5px");
  static_cast<VoButton*>(modal("devtools-box-save"))->activate();
  ASSERT_TRUE(QTest::qWaitFor([&] { return computed("imp", "margin-right") == "7.5px"; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* n = inView<VoInteractive>("devtools-box-margin-right");
        return n && n->semanticLabel() == "7.5";
      },
      10000));

  auto* size = inView<VoInteractive>("devtools-box-size");
  ASSERT_TRUE(size);
  // Only the width is compared, since the height depends on the font.
  EXPECT_TRUE(size->semanticLabel().startsWith("120 × "));
  size->activate();
  // Overwrites the pointer left from the margin dialog with the field of the new one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return (value = modal("devtools-box-value")); }, 5000));
  EXPECT_EQ(static_cast<VoTextField*>(modal("devtools-box-name"))->text(), "width");
  EXPECT_EQ(static_cast<VoTextField*>(value)->text(), "120px");
  static_cast<VoTextField*>(value)->setText("90px");
  static_cast<VoButton*>(modal("devtools-box-save"))->activate();
  // The computed width is what counts, so the edit has to win over the 120px from .imp.
  ASSERT_TRUE(QTest::qWaitFor([&] { return computed("imp", "width") == "90px"; }, 10000));
}

TEST_F(DevToolsStylesTest, AGridShowsItsOwnColumnsFirstAndAnEditedGapReachesThePage) {
  select("#grid");
  showTab(DetailTab::layout);
  ASSERT_TRUE(qobject_cast<BrowserLayoutView*>(panel->detailView()));
  auto* columns = inView<VoSelect<QString>>("devtools-layout-grid-template-columns");
  ASSERT_TRUE(columns);
  // The select carries the grid's own track list, although it is no usual preset.
  EXPECT_EQ(columns->value(), QString("40px 60px"));
  // The current value goes in front of the presets, which keep their order.
  EXPECT_EQ(BrowserLayoutView::choices("40px 60px", {"none", "auto 1fr"}),
            (QStringList{"40px 60px", "none", "auto 1fr"}));
  EXPECT_TRUE(inView<VoSwitch>("devtools-layout-overlay"));
  inView<VoIconButton>("devtools-layout-edit-gap")->activate();
  QWidget* value = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (value = modal("devtools-layout-edit-value")); }, 5000));
  // The page lists longhands only: "gap" has no current value, and the select shows none.
  EXPECT_EQ(static_cast<VoTextField*>(value)->text(), "");
  EXPECT_FALSE(inView<VoSelect<QString>>("devtools-layout-gap")->value());
  static_cast<VoTextField*>(value)->setText("9px");
  static_cast<VoButton*>(modal("devtools-layout-edit-save"))->activate();
  // The shorthand sets both gaps, so a longhand is read back; it was 4px before.
  ASSERT_TRUE(QTest::qWaitFor([&] { return computed("grid", "column-gap") == "9px"; }, 10000));

  // A block is neither: its display line and the note, without the overlay switch.
  select("#imp");
  EXPECT_TRUE(inView<VoSelect<QString>>("devtools-layout-display"));
  EXPECT_FALSE(inView<VoSwitch>("devtools-layout-overlay"));
}

TEST_F(DevToolsStylesTest, TheFontsTabCountsUsesAndTheAnimationsFollowTheChosenSpeed) {
  select("#bare");
  showTab(DetailTab::fonts);
  auto* fonts = qobject_cast<BrowserFontsView*>(panel->detailView());
  ASSERT_TRUE(fonts);
  // The page's fonts arrive later; the optional stays empty until they do.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fonts->pageFonts().has_value(); }, 10000));
  QWidget* stack = inView("devtools-font-stack");
  ASSERT_TRUE(stack);
  const QList<VoBadge*> badges = stack->findChildren<VoBadge*>();
  // One badge for each family of the stack: Foo, Bar and serif.
  ASSERT_EQ(badges.size(), 3);
  // Returns an empty string for a missing row or label, so the comparison fails with a readable
  // message instead of a crash.
  const auto usesOf = [&](const QString& family) {
    QWidget* row = inView("devtools-font-" + family);
    auto* uses = row ? row->findChild<VoText*>("devtools-font-uses") : nullptr;
    return uses ? uses->text() : QString();
  };
  // The inline style of #bare is the one place that names Foo, which also checks the singular
  // wording.
  EXPECT_EQ(usesOf("Foo"), "1 element");
  EXPECT_EQ(usesOf("Unused"), "no elements");

  showTab(DetailTab::animations);
  auto* animations = qobject_cast<BrowserAnimationsView*>(panel->detailView());
  ASSERT_TRUE(animations);
  // An empty optional means not yet read and an empty list means nothing found; neither will do
  // here.
  ASSERT_TRUE(QTest::qWaitFor([&] { return animations->animations() && !animations->animations()->isEmpty(); }, 10000));
  auto* rates = inView<VoSegmentedBase>("devtools-anim-rate");
  ASSERT_TRUE(rates);
  rates->segment(2)->activate();
  // The view takes the new rate at once; the page's animations follow and are awaited below.
  EXPECT_EQ(animations->rate(), 0.5);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The test for an empty list is needed because all_of is true for one.
        const auto& all = animations->animations();
        return all && !all->isEmpty() &&
               std::all_of(all->begin(), all->end(), [](const PageAnimation& a) { return a.rate == 0.5; });
      },
      10000));
  QCoreApplication::processEvents();
  // The control is looked up again, since the tab may have been rebuilt; the new one has to show
  // the chosen speed too.
  EXPECT_EQ(inView<VoSegmentedBase>("devtools-anim-rate")->selectedIndex(), 2);
  EXPECT_TRUE(inView<VoText>("devtools-anim-info")->text().endsWith("0.5×"));
  auto* toggle = inView<VoIconButton>("devtools-anim-toggle");
  ASSERT_TRUE(toggle);
  // The tooltip names what a press will do, so a running animation offers "Pause" and a paused one
  // "Play".
  EXPECT_EQ(toggle->toolTip(), "Pause");
  toggle->activate();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* t = inView<VoIconButton>("devtools-anim-toggle");
        return t && t->toolTip() == "Play";
      },
      10000));
}

// The colour dialog alone: what it sends while the user tries colours.
TEST_F(DevToolsStylesTest, TheColourDialogSendsTypedTextAsTypedAndAPresetKeepsTheAlpha) {
  QStringList sent;
  // The task is kept and not yet awaited, so the test can work the dialog while it is open. The
  // callback writes to sent by reference, so that list has to outlive the dialog.
  auto asking = showColorDialog(window.get(), "rgba(255, 0, 0, 0.5)", [&](const QString& css) { sent << css; });
  QWidget* field = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (field = modal("devtools-color-field")); }, 5000));
  // The keyboard starts on the hue track, not in the field.
  ASSERT_TRUE(QTest::qWaitFor([&] { return modal("devtools-color-h")->hasFocus(); }, 5000));
  auto* line = qobject_cast<QLineEdit*>(static_cast<VoTextField*>(field)->editor());
  ASSERT_TRUE(line);
  EXPECT_FALSE(line->hasFocus());
  line->setFocus();
  line->selectAll();
  // Typed without blanks, unlike the form the page reports, so any rewriting during typing would
  // show.
  QTest::keyClicks(line, "rgb(0,0,255)");
  ASSERT_FALSE(sent.isEmpty());
  EXPECT_EQ(sent.last(), "rgb(0,0,255)");
  EXPECT_EQ(line->text(), "rgb(0,0,255)");
  // A track rewrites the field in the written form.
  auto* saturation = static_cast<BrowserColorTrack*>(modal("devtools-color-s"));
  // Blue is fully saturated, so a step down is sure to change the colour.
  QTest::keyClick(saturation, Qt::Key_PageDown);
  EXPECT_EQ(line->text(), sent.last());
  EXPECT_TRUE(line->text().startsWith("#")) << line->text().toStdString();
  // Half alpha, then a preset: the preset's colour at that alpha.
  auto* alpha = static_cast<BrowserColorTrack*>(modal("devtools-color-a"));
  alpha->setFocus();
  // Home sets the alpha to 0 and five steps up bring it to 0.5, so a step is 0.1.
  QTest::keyClick(alpha, Qt::Key_Home);
  for (int i = 0; i < 5; ++i) QTest::keyClick(alpha, Qt::Key_PageUp);
  QWidget* presets = modal("devtools-color-h")->parentWidget();
  QList<VoInteractive*> swatches;
  // The presets sit beside the hue track under the same parent and are told apart by their label.
  for (VoInteractive* w : presets->findChildren<VoInteractive*>()) {
    if (w->semanticLabel() == "#1e88e5") swatches << w;
  }
  ASSERT_EQ(swatches.size(), 1);
  swatches.first()->activate();
  // The preset's hex pairs 1e, 88 and e5 are 30, 136 and 229; the alpha stays at 0.5.
  EXPECT_EQ(sent.last(), "rgba(30, 136, 229, 0.5)");
  QTest::keyClick(line, Qt::Key_Return);
  // Enter has accepted the dialog, so the task can now be run to its end; its result equals the
  // last colour sent.
  const std::optional<QString> chosen = runTask(std::move(asking));
  EXPECT_EQ(chosen, QString("rgba(30, 136, 229, 0.5)"));
}

}  // namespace
}  // namespace quorindal::test
