/*
 * Drives the inspector's detail tabs on a real loaded page and compares what they show with what
 * the page itself reports. Every test gets a freshly opened page, picks an element by CSS selector
 * where it needs one, switches to a tab and then finds the widgets by object name. Edits travel
 * through a dialog to the page and come back into the tab later, so both ends are awaited
 * separately. Expected values come from the markup below, so the page and the tests have to change
 * together.
 */
#include "inspector_page_fixture.h"

#include "ui/screens/browser/browser_detail_views.h"
#include "ui/screens/browser/browser_devtools.h"
#include "ui/screens/browser/browser_inspector.h"
#include "ui/screens/browser/browser_row_list.h"
#include "ui/widgets/vo_badge.h"
#include "ui/widgets/vo_banner.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_segmented.h"
#include "ui/widgets/vo_tabs.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "web/inspector/web_inspector.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

namespace quorindal::test {
namespace {

// The markup is chosen for the tests: --accent and --gap sit on the root while --pad exists on
// .card alone, the image has no alt, and the two handlers are set in different ways, one by
// attribute and one by script. The card's colour goes through var(--accent), so a change of the
// variable shows in the computed colour.
const QByteArray kDetailsPage =
    "<html lang='en'><head><style>"
    ":root { --accent: #ff0000; --gap: 4px; }"
    ".card { --pad: 2px; padding: var(--pad); color: var(--accent); }"
    "</style></head><body>"
    "<div id='card' class='card' onclick='void 0'>card</div>"
    "<button id='close' aria-label='Close' aria-expanded='false'>x</button>"
    "<img id='pic' src='data:,'>"
    "<p id='quiet'>quiet</p>"
    "<script>document.getElementById('quiet').onmouseover = function () {};</script>"
    "</body></html>";

// The inspector's computed, variables, accessibility and listener tabs on a real page.
class DevToolsDetailsTest : public InspectorPageFixture {
 protected:
  // The override replaces the base set-up, so the base is called by hand before the page is
  // opened.
  void SetUp() override {
    InspectorPageFixture::SetUp();
    openPage("/details.html", kDetailsPage);
  }
  QString js(const QString& script) { return eval(*page, script); }
  // The target is a JavaScript expression pasted in unquoted, such as document.documentElement,
  // while the name lands inside quotes. The trim removes the blanks a custom property may keep
  // around its value.
  QString variableOf(const QString& target, const QString& name) {
    return js(QStringLiteral("getComputedStyle(%1).getPropertyValue('%2').trim()").arg(target, name));
  }
};

TEST_F(DevToolsDetailsTest, TheComputedFilterCountsItsRowsFollowsTheSelectionAndTheKeyboardCopiesARow) {
  select("#card");
  showTab(DetailTab::computed);
  auto* computed = qobject_cast<BrowserComputedView*>(panel->detailView());
  ASSERT_TRUE(computed);
  auto* count = inView<VoText>("devtools-computed-count");
  ASSERT_TRUE(count);
  // A lower bound, because the number of computed properties varies with the Chromium version.
  EXPECT_GT(computed->rows().size(), 100);
  EXPECT_EQ(count->text(), QString::number(computed->rows().size()));

  auto* field = qobject_cast<QLineEdit*>(computed->filterField()->editor());
  ASSERT_TRUE(field);
  field->setFocus();
  // Typed in capitals while the rows hold lower case, so the match has to ignore case.
  QTest::keyClicks(field, "COLOR");
  ASSERT_FALSE(computed->rows().isEmpty());
  EXPECT_EQ(count->text(), QString::number(computed->rows().size()));
  // A row may stay because of its value as well as its name.
  for (const auto& [name, value] : computed->rows())
    EXPECT_TRUE(name.contains("color") || value.toLower().contains("color")) << name.toStdString();
  const auto color = std::find_if(computed->rows().begin(), computed->rows().end(),
                                  [](const auto& row) { return row.first == "color"; });
  ASSERT_NE(color, computed->rows().end());
  // The value is resolved: var(--accent) is #ff0000, which the page reports as rgb(255, 0, 0).
  EXPECT_EQ(color->second, "rgb(255, 0, 0)");

  // Down leaves the filter for the rows; Enter copies the row the keyboard is on.
  QTest::keyClick(field, Qt::Key_Down);
  ASSERT_TRUE(computed->list()->hasFocus());
  // The first Down only moved the focus to the list, with the first row current; this one goes on
  // to the second, hence rows()[1] below.
  QTest::keyClick(computed->list(), Qt::Key_Down);
  QTest::keyClick(computed->list(), Qt::Key_Return);
  const auto& second = computed->rows()[1];
  EXPECT_EQ(QGuiApplication::clipboard()->text(), second.first + ": " + second.second + ";");

  // Another element keeps the filter; leaving the tab drops it.
  select("#close");
  // The same view object has to serve the new selection, as the filter text lives in it.
  ASSERT_EQ(panel->detailView(), computed);
  EXPECT_EQ(computed->filterField()->text(), "COLOR");
  EXPECT_EQ(count->text(), QString::number(computed->rows().size()));
  showTab(DetailTab::box);
  showTab(DetailTab::computed);
  // Fetched anew, since the old pointer may not outlive the change of tab.
  auto* again = qobject_cast<BrowserComputedView*>(panel->detailView());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->filterField()->text(), "");
}

TEST_F(DevToolsDetailsTest, TheVariablesOfThePageAreEditedAndAddedOnTheRootAndAColourTriedThenDismissedComesBack) {
  showTab(DetailTab::variables);
  auto* variables = qobject_cast<BrowserVariablesView*>(panel->detailView());
  ASSERT_TRUE(variables);
  EXPECT_TRUE(variables->model().pageScope.value());
  // Segment 0 is the scope of the chosen element; nothing is selected yet, so it is disabled and
  // the page scope holds.
  EXPECT_FALSE(inView<VoSegmentedBase>("devtools-var-scope")->isSegmentEnabled(0));
  VoInteractive* gap = nullptr;
  // The condition stores the widget as well as testing it. The name is the prefix "devtools-var-"
  // followed by "--gap", which gives the three dashes.
  ASSERT_TRUE(QTest::qWaitFor([&] { return (gap = inView<VoInteractive>("devtools-var---gap")); }, 10000));
  EXPECT_TRUE(inView("devtools-var---accent"));

  // A plain value: the dialog names it read-only, and the value saved reaches the root element.
  gap->activate();
  QWidget* value = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (value = modal("devtools-var-value")); }, 5000));
  EXPECT_EQ(static_cast<VoTextField*>(modal("devtools-var-name"))->text(), "--gap");
  EXPECT_EQ(static_cast<VoTextField*>(value)->text(), "4px");
  static_cast<VoTextField*>(value)->setText("9px");
  static_cast<VoButton*>(modal("devtools-var-save"))->activate();
  ASSERT_TRUE(QTest::qWaitFor([&] { return variableOf("document.documentElement", "--gap") == "9px"; }, 10000));
  // The page has the value before the tab does, so the row is awaited too, and looked up on each
  // poll because it may be rebuilt meanwhile.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* row = inView<VoInteractive>("devtools-var---gap");
        return row && row->semanticLabel() == "--gap: 9px";
      },
      10000));

  // Added without its dashes: the page gets a custom property, listed at once.
  inView<VoIconButton>("devtools-var-add")->activate();
  QWidget* name = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (name = modal("devtools-var-name")); }, 5000));
  static_cast<VoTextField*>(name)->setText("spacing");
  static_cast<VoTextField*>(modal("devtools-var-value"))->setText("8px");
  static_cast<VoButton*>(modal("devtools-var-save"))->activate();
  ASSERT_TRUE(QTest::qWaitFor([&] { return variableOf("document.documentElement", "--spacing") == "8px"; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return inView("devtools-var---spacing"); }, 10000));

  // With an element chosen, a colour is tried on the element itself and put back when dismissed.
  select("#card");
  ASSERT_EQ(panel->detailView(), variables);
  // Selecting an element enables the element scope but does not switch to it.
  EXPECT_TRUE(variables->model().pageScope.value());
  auto* scope = inView<VoSegmentedBase>("devtools-var-scope");
  ASSERT_TRUE(scope->isSegmentEnabled(0));
  scope->segment(0)->activate();
  EXPECT_FALSE(variables->model().pageScope.value());
  // Lets the tab rebuild its rows for the new scope before they are looked up.
  QCoreApplication::processEvents();
  // The variable is declared on .card and not on the root, so its row proves that the element's
  // scope is shown.
  ASSERT_TRUE(inView("devtools-var---pad"));
  inView<VoInteractive>("devtools-var---accent")->activate();
  QWidget* hue = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (hue = modal("devtools-color-h")); }, 5000));
  hue->setFocus();
  for (int i = 0; i < 3; ++i) QTest::keyClick(hue, Qt::Key_PageUp);
  const QString card = "document.getElementById('card')";
  // Waits until a tried colour has reached the page; otherwise the check after Escape would pass
  // without anything having been put back.
  ASSERT_TRUE(QTest::qWaitFor([&] { return variableOf(card, "--accent") != "#ff0000"; }, 10000));
  EXPECT_EQ(variableOf("document.documentElement", "--accent"), "#ff0000");  // the root is untouched
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !modal("devtools-color-h"); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return variableOf(card, "--accent") == "#ff0000"; }, 10000))
      << variableOf(card, "--accent").toStdString();
  EXPECT_EQ(js("getComputedStyle(document.getElementById('card')).color"), "rgb(255, 0, 0)");
}

TEST_F(DevToolsDetailsTest, AccessibilityFactsComeInTheirOrderWithThePagesWarningAbove) {
  select("#close");
  showTab(DetailTab::a11y);
  ASSERT_TRUE(qobject_cast<BrowserA11yView*>(panel->detailView()));
  // Builds "name=value" lines from the value fields, taking the name from the parent's object
  // name: "devtools-a11y-role" holding "button" gives "role=button".
  const auto facts = [&] {
    QStringList out;
    for (QLineEdit* value : panel->detailView()->findChildren<QLineEdit*>("devtools-a11y-value"))
      out << value->parentWidget()->objectName().mid(QStringLiteral("devtools-a11y-").size()) + "=" + value->text();
    return out;
  };
  const QStringList shown = facts();
  // Stops here on a wrong count, because shown[4] below needs the entries to exist.
  ASSERT_EQ(shown.size(), 8) << shown.join(' ').toStdString();
  // The button has no tabindex attribute; 0 is the default of a focusable element.
  EXPECT_EQ(shown.mid(0, 4), (QStringList{"role=button", "name=Close", "focusable=yes", "tabindex=0"}));
  // The ratio depends on the rendered colours, so just its place in the order is checked.
  EXPECT_TRUE(shown[4].startsWith("contrast=")) << shown[4].toStdString();
  // The language comes from the html element, and aria-expanded precedes aria-label although the
  // markup has them the other way round.
  EXPECT_EQ(shown.mid(5), (QStringList{"lang=en", "aria-expanded=false", "aria-label=Close"}));
  EXPECT_FALSE(inView("devtools-a11y-warning"));

  select("#pic");
  auto* banner = inView<VoBanner>("devtools-a11y-warning");
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->message()->text(), "img without alt");
  // value(0) gives an empty string for an empty list, so a missing fact fails the comparison
  // instead of crashing.
  EXPECT_EQ(facts().value(0), "role=img");
}

TEST_F(DevToolsDetailsTest, ListenersShowTheirSourceAndAnElementWithoutOneExplainsWhatIsLookedAt) {
  // Gives "event/source" for each listener line, the source being the badge's accessible name. A
  // line without a badge gives "click/", which fails the comparison rather than reading through
  // null.
  const auto listeners = [&] {
    QStringList out;
    for (QWidget* line : panel->detailView()->findChildren<QWidget*>(QRegularExpression("^devtools-listener-"))) {
      auto* badge = line->findChild<VoBadge*>();
      out << line->objectName().mid(QStringLiteral("devtools-listener-").size()) + "/" +
                 (badge ? badge->accessibleName() : QString());
    }
    return out;
  };
  select("#card");
  showTab(DetailTab::listeners);
  ASSERT_TRUE(qobject_cast<BrowserListenersView*>(panel->detailView()));
  EXPECT_EQ(listeners(), (QStringList{"click/attribute"}));
  select("#quiet");
  // The handler was assigned to onmouseover from a script, so no attribute exists and the source
  // is the property.
  EXPECT_EQ(listeners(), (QStringList{"mouseover/property"}));
  select("#close");
  EXPECT_TRUE(listeners().isEmpty());
  auto* none = inView<VoText>("devtools-listeners-none");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->text().startsWith("No detectable listener"));
}

}  // namespace
}  // namespace quorindal::test
