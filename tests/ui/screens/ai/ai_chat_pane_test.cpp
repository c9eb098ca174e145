// The assistant pane: its words for every state of a chat (English and French), its place
// beside the session, and a conversation with the scripted agent through the shown widgets.
#include "ui/screens/ai/ai_chat_pane.h"

#include "ai/acp_transports.h"
#include "l10n/app_localizations.h"
#include "support/scripted_agent.h"
#include "ui/app/ai_providers.h"
#include "ui/screens/ai/ai_pane_model.h"
#include "ui/screens/ai/ai_stream_text.h"
#include "ui/screens/session/session_view.h"
#include "ui/screens/session/session_workspace.h"
#include "ui/shell/shell_window.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_view.h"

#include <QAbstractTextDocumentLayout>
#include <QCursor>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

TEST(AiPaneModel, TheStatusLineNamesTheAgentThePlaceAndTheInstallCommandWhereItHelps) {
  const AppLocalizationsEn en;
  const AppLocalizationsFr fr;
  const QString install = AiAgents::of(AiAgentKind::claudeCode).install;
  struct Case {
    AiChatStatus status;
    std::optional<AiChatFailure> failure;
    std::optional<QString> place;
    QString english;
    QString french;
    std::optional<QString> install;
  };
  const Case cases[] = {
      {AiChatStatus::starting, std::nullopt, std::nullopt, "Starting Claude Code on this computer…",
       "Démarrage de Claude Code sur cet ordinateur…", std::nullopt},
      {AiChatStatus::ready, std::nullopt, QStringLiteral("web-1"), "Claude Agent ready on web-1",
       "Claude Agent prêt sur web-1", std::nullopt},
      {AiChatStatus::failed, AiChatFailure::notInstalled, std::nullopt,
       "Claude Code is not installed on this machine. Install it, then reopen the panel:",
       "Claude Code n'est pas installé sur cette machine. Installez-le puis rouvrez le panneau :", install},
      {AiChatStatus::failed, AiChatFailure::exited, std::nullopt, "Claude Code stopped. Check its installation:",
       "Claude Code s'est arrêté. Vérifiez son installation :", install},
      {AiChatStatus::failed, AiChatFailure::loginRequired, std::nullopt,
       "Claude Code asks for a login: add an API key in Integrations, or sign in once in the CLI from a terminal.",
       "Claude Code demande une connexion : ajoutez une clé API dans Intégrations, ou connectez-vous une fois dans "
       "la CLI depuis un terminal.",
       std::nullopt},
      {AiChatStatus::failed, AiChatFailure::other, std::nullopt, "Claude Code could not start.",
       "Claude Code n'a pas pu démarrer.", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english.toStdString());
    AiChatState state;
    state.status = c.status;
    state.failure = c.failure;
    state.agentName = QStringLiteral("Claude Agent");  // the ready line's only
    EXPECT_EQ(aiStatusLine(en, AiAgentKind::claudeCode, state, c.place), (AiStatusLine{c.english, c.install}));
    EXPECT_EQ(aiStatusLine(fr, AiAgentKind::claudeCode, state, c.place).text, c.french);
  }
  AiChatEntry tool{AiEntryKind::tool};
  tool.toolKind = QStringLiteral("edit");
  tool.paths = {"/1", "/2", "/3", "/4", "/5"};
  tool.status = AcpToolStatus::inProgress;
  EXPECT_EQ(aiToolCard(en, tool), (AiToolCard{"edit", {"/1", "/2", "/3"}, "running"}));
  EXPECT_FALSE(aiComposerSends("hi", AiChatStatus::running));
  EXPECT_FALSE(aiComposerSends(" \n", AiChatStatus::ready));
  EXPECT_TRUE(aiComposerSends(" hi", AiChatStatus::ready));
}

// The shell with every agent launched as the scripted one, whatever its catalogue entry names.
class AiPaneTest : public ::testing::Test {
 protected:
  explicit AiPaneTest(Json script = Json::object())
      : agent(std::move(script)),
        state(nullptr, {ProviderContainer::overrideWithValue(
                           acpLauncherProvider,
                           std::make_shared<AcpLauncher>(
                               [this](AiAgentSpec spec, QString cwd, TerminalSession*,
                                      std::optional<QString> key) -> QCoro::Task<std::shared_ptr<AcpTransport>> {
                                 // On this computer, wherever the session is: a host's "~" is no folder here.
                                 (void)cwd;
                                 spec.launch = agent.launch();
                                 QCoro::Task<std::shared_ptr<LocalAcpTransport>> starting =
                                     LocalAcpTransport::start(spec, QDir::tempPath(), key);
                                 co_return co_await std::move(starting);
                               }))}) {}

  SessionWorkspace* mount(WidthClass widthClass) {
    window = std::make_unique<ShellWindow>(*state.container, QSize(1280, 700));
    return window->put(new SessionWorkspace(widthClass));
  }
  template <class W = QWidget>
  W* find(const char* name) const {
    return window->findChild<W*>(QString::fromLatin1(name));
  }
  QString status() const {
    auto* label = find<QLabel>("ai-status");
    return label ? label->text() : QString();
  }

  ScriptedAgent agent;
  ShellState state;
  std::unique_ptr<ShellWindow> window;
};

TEST_F(AiPaneTest, TheAssistantButtonOpensThePaneBesideTheTerminalAndFilesCloseIt) {
  SessionWorkspace* workspace = mount(WidthClass::wide);
  auto s = state.open("s1", QStringLiteral("h1"), QStringLiteral("web-1"));
  s->status.state = LinkState::connected;
  Q_EMIT s->linkChanged();
  state.nav().openSession("s1");
  QCoreApplication::processEvents();
  auto* button = workspace->shownView()->findChild<QWidget*>("session-assistant");
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  QCoreApplication::processEvents();
  QWidget* pane = find("ai-pane");
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->isVisible());
  EXPECT_EQ(pane->width(), 440);
  EXPECT_LT(workspace->shownView()->geometry().right(), pane->geometry().left());
  workspace->setWidthClass(WidthClass::medium);
  EXPECT_EQ(find("ai-pane")->width(), 380);

  state.nav().setSftp(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(find("ai-pane"), nullptr);
  EXPECT_FALSE(state.nav().current().assistantOpen);
}

class AiPaneConversationTest : public AiPaneTest {
 protected:
  AiPaneConversationTest()
      : AiPaneTest(Json{
            {"name", "Scripted Claude"},
            {"on",
             {{"session/prompt",
               Json::array(
                   {Json{{"chunk", "one "}}, Json{{"chunk", "two "}}, Json{{"chunk", "three"}},
                    Json{{"update",
                          {{"sessionUpdate", "tool_call"},
                           {"toolCallId", "t1"},
                           {"title", "Edit files"},
                           {"kind", "edit"},
                           {"status", "pending"},
                           {"locations", Json::array({Json{{"path", "/a"}}, Json{{"path", "/b"}}, Json{{"path", "/c"}},
                                                      Json{{"path", "/d"}}, Json{{"path", "/e"}}})}}}},
                    Json{{"ask",
                          {{"toolCall", {{"title", "Write /a"}}},
                           {"options",
                            Json::array({Json{{"optionId", "always"}, {"name", "Always"}, {"kind", "allow_always"}},
                                         Json{{"optionId", "once"}, {"name", "Allow"}, {"kind", "allow_once"}},
                                         Json{{"optionId", "no"}, {"name", "Reject"}, {"kind", "reject_once"}}})}}}},
                    Json{{"waitFor", "session/cancel"}}, Json{{"result", {{"stopReason", "cancelled"}}}}})}}}}) {}
};

TEST_F(AiPaneConversationTest, AConversationStreamsAsksAndStops) {
  SessionWorkspace* workspace = mount(WidthClass::wide);
  auto s = state.open("s1", QStringLiteral("h1"), QStringLiteral("web-1"));
  state.nav().openSession("s1");
  state.nav().setAssistant(true);
  QCoreApplication::processEvents();
  ASSERT_NE(find("ai-chat"), nullptr);
  EXPECT_EQ(status(), "Starting Claude Code on web-1…");
  ASSERT_TRUE(waitUntil([&] { return status() == "Scripted Claude ready on web-1"; }, 30s)) << status().toStdString();
  (void)workspace;

  auto* input = find<QPlainTextEdit>("ai-input");
  input->setFocus();
  QTest::keyClicks(input, "hello there");
  QTest::keyClick(input, Qt::Key_Return, Qt::ShiftModifier);  // a new line, not a send
  EXPECT_EQ(input->toPlainText(), "hello there\n");
  QTest::keyClick(input, Qt::Key_Return);
  EXPECT_TRUE(input->toPlainText().isEmpty());
  ASSERT_TRUE(waitUntil([&] { return find("ai-permission") && find("ai-permission")->isVisible(); }, 30s));
  EXPECT_EQ(status(), "Working…");

  const AiChatState chatState = state.container->read(aiChatProvider)->current()->current();
  ASSERT_GE(chatState.entries.size(), 3u);
  EXPECT_EQ(chatState.entries[0].text, "hello there\n");
  // The user's bubble shows all its words, not a first word cut off by a narrow width.
  QLabel* bubble = nullptr;
  for (QLabel* label : window->findChildren<QLabel*>())
    if (label->text() == "hello there\n") bubble = label;
  ASSERT_NE(bubble, nullptr);
  // The pane shows the chat at most once a frame, and lays it out after: wait for both.
  EXPECT_TRUE(waitUntil([&] {
    return bubble->width() >= bubble->fontMetrics().horizontalAdvance("hello there") &&
           bubble->height() >= bubble->heightForWidth(bubble->width());
  })) << bubble->width()
      << "x" << bubble->height();
  EXPECT_EQ(chatState.entries[1].kind, AiEntryKind::agent);
  EXPECT_EQ(chatState.entries[1].text, "one two three");
  QWidget* tool = nullptr;
  QStringList texts;
  EXPECT_TRUE(waitUntil([&] {
    tool = find("ai-tool-t1");
    texts.clear();
    if (tool)
      for (QLabel* label : tool->findChildren<QLabel*>()) texts << label->text();
    return texts.contains("/a\n/b\n/c");
  })) << texts.join("|").toStdString();
  ASSERT_NE(tool, nullptr);
  auto* icon = tool->findChild<VoIconView*>();
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->isVisible());
  EXPECT_EQ(icon->property("toolKind").toString(), "edit");

  auto* once = find<VoButton>("ai-permission-once");
  auto* always = find<VoButton>("ai-permission-always");
  ASSERT_NE(once, nullptr);
  ASSERT_NE(always, nullptr);
  EXPECT_EQ(once->variant(), VoButtonVariant::primary);
  EXPECT_EQ(always->variant(), VoButtonVariant::ghost);
  QTest::mouseClick(once, Qt::LeftButton);
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto entries = state.container->read(aiChatProvider)->current()->current().entries;
        return !entries.empty() && entries.back().text.contains("answer:");
      },
      30s));
  EXPECT_EQ(state.container->read(aiChatProvider)->current()->current().entries.back().text,
            R"(answer: {"outcome":{"outcome":"selected","optionId":"once"}})");
  EXPECT_TRUE(waitUntil([&] { return !find("ai-permission")->isVisible(); }));  // at the next frame

  auto* stop = find<VoButton>("ai-stop");
  ASSERT_TRUE(stop->isVisible());
  QTest::mouseClick(stop, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return status() == "Scripted Claude ready on web-1"; }, 30s));
  EXPECT_EQ(agent.receivedOf("session/cancel").size(), 1);
}

class AiPaneThoughtTest : public AiPaneTest {
 protected:
  AiPaneThoughtTest()
      : AiPaneTest(
            Json{{"name", "Scripted Claude"},
                 {"on",
                  {{"session/prompt", Json::array({Json{{"thought", "weighing the options"}}, Json{{"chunk", "done"}},
                                                   Json{{"result", {{"stopReason", "end_turn"}}}}})}}}}) {}
};

// A thought arrives folded; a click on its "Thinking" row opens it, a second one folds it.
TEST_F(AiPaneThoughtTest, AClickOnTheThinkingRowOpensAndFoldsTheThought) {
  mount(WidthClass::wide);
  auto s = state.open("s1", QStringLiteral("h1"), QStringLiteral("web-1"));
  state.nav().openSession("s1");
  state.nav().setAssistant(true);
  QCoreApplication::processEvents();
  ASSERT_TRUE(waitUntil([&] { return status() == "Scripted Claude ready on web-1"; }, 30s)) << status().toStdString();
  auto* input = find<QPlainTextEdit>("ai-input");
  input->setFocus();
  QTest::keyClicks(input, "think");
  QTest::keyClick(input, Qt::Key_Return);
  auto labelWith = [&](const QString& text) -> QLabel* {
    for (QLabel* label : window->findChildren<QLabel*>())
      if (label->text().contains(text)) return label;
    return nullptr;
  };
  ASSERT_TRUE(waitUntil([&] { return labelWith("Thinking") && labelWith("weighing the options"); }, 30s));
  QLabel* body = labelWith("weighing the options");
  EXPECT_FALSE(body->isVisible());
  QTest::mouseClick(labelWith("Thinking"), Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return body->isVisible(); }));
  QTest::mouseClick(labelWith("Thinking"), Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return !body->isVisible(); }));
}

class AiPaneLongThoughtTest : public AiPaneTest {
 protected:
  AiPaneLongThoughtTest()
      : AiPaneTest(Json{{"on",
                         {{"session/prompt", Json::array({Json{{"thought", "weighing the options"}},
                                                          Json{{"chunk", "a long answer line\n"}, {"times", 200}},
                                                          Json{{"result", {{"stopReason", "end_turn"}}}}})}}}}) {}
};

// Opening a thought above a long answer shows it where it is: the thread stays put instead of
// jumping back to its end, which would carry the opened thought out of sight.
TEST_F(AiPaneLongThoughtTest, AnOpenedThoughtStaysInSight) {
  mount(WidthClass::wide);
  state.open("s1", QStringLiteral("h1"), QStringLiteral("web-1"));
  state.nav().openSession("s1");
  state.nav().setAssistant(true);
  QCoreApplication::processEvents();
  ASSERT_TRUE(waitUntil([&] { return status().contains("ready"); }, 30s)) << status().toStdString();
  auto* input = find<QPlainTextEdit>("ai-input");
  QTest::keyClicks(input, "think");
  QTest::keyClick(input, Qt::Key_Return);
  const auto labelWith = [&](const QString& text) -> QLabel* {
    for (QLabel* label : window->findChildren<QLabel*>())
      if (label->text().contains(text)) return label;
    return nullptr;
  };
  // The thread follows the answer to its end until the answer is all shown.
  const auto allShown = [&] {
    const QList<AiStreamText*> texts = window->findChildren<AiStreamText*>();
    return std::all_of(texts.begin(), texts.end(), [](const AiStreamText* text) { return text->caughtUp(); });
  };
  ASSERT_TRUE(
      waitUntil([&] { return status().contains("ready") && labelWith("weighing the options") && allShown(); }, 30s));
  QTest::qWait(100);  // its last jump to the end done, as before a user's hand reaches the wheel
  auto* scroll = find<QScrollArea>("ai-thread");
  scroll->verticalScrollBar()->setValue(0);  // the user scrolls up to the thought
  QTest::qWait(50);
  QLabel* head = labelWith("Thinking");
  ASSERT_FALSE(head->visibleRegion().isEmpty());
  QTest::mouseClick(head, Qt::LeftButton);
  QLabel* body = labelWith("weighing the options");
  ASSERT_TRUE(waitUntil([&] { return body->isVisible(); }));
  QTest::qWait(100);  // past any jump the next frame would make
  EXPECT_FALSE(body->visibleRegion().isEmpty()) << "the opened thought was scrolled out of sight";
}

void pointerEnters(QWidget* widget) {
  QEnterEvent enter(QPointF(4, 4), widget->mapTo(widget->window(), QPointF(4, 4)), widget->mapToGlobal(QPointF(4, 4)));
  QCoreApplication::sendEvent(widget, &enter);
}

// A growing text is laid out piece by piece: what was shown stays in its labels untouched, only
// the last piece takes the new words, and a text that does not extend the shown one replaces it.
TEST(AiStreamTextTest, GrowingTextOnlyTouchesItsLastPiece) {
  AiStreamText view;
  QString text;
  for (int i = 0; i < 1500; ++i) {
    text += (i % 97 == 96) ? QStringLiteral("line\n") : QStringLiteral("word ");
    view.setText(text);
  }
  ASSERT_GT(view.pieces().size(), 3u);
  QString joined;
  for (QLabel* piece : view.pieces()) {
    EXPECT_LE(piece->text().size(), AiStreamText::kPieceChars);
    joined += piece->text();
  }
  // Cuts fall after a blank, or on a line break that no piece keeps.
  EXPECT_EQ(joined.size() + text.count('\n') - joined.count('\n'), text.size());
  QLabel* first = view.pieces().front();
  const QString firstText = first->text();
  view.setText(text + QStringLiteral("more"));
  EXPECT_EQ(view.pieces().front(), first);
  EXPECT_EQ(first->text(), firstText);
  EXPECT_TRUE(view.pieces().back()->text().endsWith("more"));

  view.setText(QStringLiteral("another answer"));
  ASSERT_EQ(view.pieces().size(), 1u);
  EXPECT_EQ(view.pieces().front()->text(), "another answer");
}

// A layout pass of a growing answer lays out its last piece only: the pieces above answer their
// heights from what they measured before, however many passes the chunks cause.
TEST(AiStreamTextTest, LayoutPassesWhileStreamingLeaveFinishedPiecesAlone) {
  QScrollArea area;
  area.setWidgetResizable(true);
  auto* view = new AiStreamText;
  area.setWidget(view);
  area.resize(400, 600);
  area.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  QString text;
  while (text.size() < 6 * AiStreamText::kPieceChars) text += QStringLiteral("word ");
  view->setText(text);
  ASSERT_TRUE(waitUntil([&] { return view->caughtUp(); }));
  ASSERT_GT(view->pieces().size(), 3u);
  int finishedLayouts = 0;
  for (std::size_t i = 0; i + 1 < view->pieces().size(); ++i) {
    // The pointer has passed over them, so they lay out as selectable labels.
    pointerEnters(view->pieces()[i]);
    auto* document = view->pieces()[i]->findChild<QTextDocument*>();
    ASSERT_NE(document, nullptr) << "a selectable piece lays out through a document";
    QObject::connect(document->documentLayout(), &QAbstractTextDocumentLayout::update, &area,
                     [&] { ++finishedLayouts; });
  }
  // Settled first: the show's own passes (polish, scroll bar) are not the chunks', nor the first
  // one after the pieces turned selectable, which lays their new documents out once.
  text += QStringLiteral("first ");
  view->setText(text);
  for (int quiet = 0, tries = 0; quiet < 3 && tries < 100; ++tries) {
    const int before = finishedLayouts;
    QTest::qWait(30);
    quiet = finishedLayouts == before ? quiet + 1 : 0;
  }
  finishedLayouts = 0;
  for (int chunk = 0; chunk < 40; ++chunk) {
    text += QStringLiteral("more words ");
    view->setText(text);
    QCoreApplication::processEvents();  // one layout pass per chunk
  }
  EXPECT_EQ(finishedLayouts, 0);
  EXPECT_TRUE(view->pieces().back()->text().endsWith(QStringLiteral("more words ")));
}

// A streamed piece is plain text until the pointer comes over it or presses on it, then
// selectable like any label, at the same height, so nothing moves under the pointer; a view
// made unselectable stays so.
TEST(AiStreamTextTest, APieceBecomesSelectableWhenThePointerComesOverIt) {
  QCursor::setPos(QPoint(5000, 5000));  // away from the window, which would pass it an enter
  QScrollArea area;
  area.setWidgetResizable(true);
  auto* view = new AiStreamText;
  area.setWidget(view);
  area.resize(400, 600);
  area.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  QString text;
  for (int i = 0; text.size() < 3 * AiStreamText::kPieceChars; ++i)
    text += (i % 41 == 40) ? QStringLiteral("line\n\n") : QStringLiteral("word%1 ").arg(i % 7 ? "" : "longer");
  view->setText(text);
  ASSERT_TRUE(waitUntil([&] { return view->caughtUp(); }));
  QCoreApplication::processEvents();
  ASSERT_GE(view->pieces().size(), 3u);
  QLabel* hovered = view->pieces()[0];
  QLabel* pressed = view->pieces()[1];
  for (QLabel* piece : {hovered, pressed}) {
    EXPECT_EQ(piece->textInteractionFlags(), Qt::NoTextInteraction);
    EXPECT_EQ(piece->findChild<QTextDocument*>(), nullptr);
  }
  std::vector<int> plainHeights;
  for (int width : {120, 233, 380}) plainHeights.push_back(hovered->heightForWidth(width));

  pointerEnters(hovered);
  EXPECT_TRUE(hovered->textInteractionFlags() & Qt::TextSelectableByMouse);
  std::vector<int> selectableHeights;
  for (int width : {120, 233, 380}) selectableHeights.push_back(hovered->heightForWidth(width));
  EXPECT_EQ(selectableHeights, plainHeights);

  QTest::mousePress(pressed, Qt::LeftButton, {}, QPoint(2, 5));
  QTest::mouseMove(pressed, QPoint(pressed->width() - 2, 5));
  QTest::mouseRelease(pressed, Qt::LeftButton, {}, QPoint(pressed->width() - 2, 5));
  EXPECT_TRUE(pressed->hasSelectedText());

  view->setSelectable(false);
  QLabel* other = view->pieces()[2];
  pointerEnters(other);
  EXPECT_EQ(other->textInteractionFlags(), Qt::NoTextInteraction);
  EXPECT_EQ(hovered->textInteractionFlags(), Qt::NoTextInteraction);
}

QString joinedPieces(const AiStreamText& view) {
  QString joined;
  for (QLabel* piece : view.pieces()) joined += piece->text();
  return joined;
}

// An answer of many lines, its blanks and breaks where cuts and appends fall.
QString manyLines(qsizetype atLeast) {
  QString text;
  for (int i = 0; text.size() < atLeast; ++i)
    text += (i % 13 == 12) ? QStringLiteral("end of line\n") : QStringLiteral("w%1 ").arg(i % 100);
  return text;
}

// A text that arrives faster than a turn lays out is taken in a bounded amount per turn and
// caught up on the next ones: nothing is lost, words that come meanwhile join the end, and a
// text that replaces it meanwhile leaves only itself.
TEST(AiStreamTextTest, ALongTextIsShownABoundedAmountPerTurnAndAllOfItInTheEnd) {
  AiStreamText view;
  int grew = 0;
  QObject::connect(&view, &AiStreamText::grew, [&] { ++grew; });
  const QString text = manyLines(8 * AiStreamText::kIntakeChars);
  view.setText(text);
  EXPECT_FALSE(view.caughtUp());
  EXPECT_LE(joinedPieces(view).size(), AiStreamText::kIntakeChars);
  view.setText(text + QStringLiteral("and more"));  // words arriving while it catches up
  ASSERT_TRUE(waitUntil([&] { return view.caughtUp(); }));
  EXPECT_GT(grew, 0) << "the owner follows the text as it grows";
  QString whole = joinedPieces(view);
  // Cuts fall after a blank, or on a line break that no piece keeps.
  EXPECT_EQ(whole.size() + text.count('\n') - whole.count('\n'), text.size() + 8);
  EXPECT_TRUE(whole.endsWith("and more"));

  view.setText(manyLines(4 * AiStreamText::kIntakeChars));
  view.setText(QStringLiteral("short"));  // replaced before it was all shown
  ASSERT_TRUE(waitUntil([&] { return view.caughtUp(); }));
  ASSERT_EQ(view.pieces().size(), 1u);
  EXPECT_EQ(view.pieces().front()->text(), "short");
}

// A text grown chunk by chunk (its pieces' lines appended in place) shows the same pieces at
// the same heights as the same text shown at once; both follow a resize.
TEST(AiStreamTextTest, AGrownTextMeasuresAsTheSameTextShownAtOnceBeforeAndAfterAResize) {
  QCursor::setPos(QPoint(5000, 5000));
  const QString text = manyLines(3 * AiStreamText::kPieceChars);
  QScrollArea area;
  area.setWidgetResizable(true);
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  auto* grown = new AiStreamText;
  auto* whole = new AiStreamText;
  layout->addWidget(grown);
  layout->addWidget(whole);
  area.setWidget(column);
  area.resize(420, 600);
  area.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  for (qsizetype at = 0; at < text.size(); at += 7) {
    grown->setText(text.left(at + 7));
    if (at % 210 == 0) QCoreApplication::processEvents();  // laid out and painted in between
  }
  whole->setText(text);
  ASSERT_TRUE(waitUntil([&] { return grown->caughtUp() && whole->caughtUp(); }));
  for (int width : {420, 260, 520}) {
    SCOPED_TRACE(width);
    area.resize(width, 600);
    QTest::qWait(30);
    QCoreApplication::processEvents();
    ASSERT_EQ(grown->pieces().size(), whole->pieces().size());
    int piecesHeight = 0;
    for (std::size_t i = 0; i < grown->pieces().size(); ++i) {
      QLabel* a = grown->pieces()[i];
      QLabel* b = whole->pieces()[i];
      EXPECT_EQ(a->text(), b->text());
      EXPECT_EQ(a->height(), b->height()) << "piece " << i;
      EXPECT_EQ(a->height(), a->heightForWidth(a->width())) << "piece " << i;
      piecesHeight += a->height();
    }
    EXPECT_EQ(grown->height(), piecesHeight);
    EXPECT_LE(grown->width(), width);
  }
}

class AiPaneLongAnswerTest : public AiPaneTest {
 protected:
  AiPaneLongAnswerTest()
      : AiPaneTest(Json{{"on",
                         {{"session/prompt", Json::array({Json{{"chunk", "word "}, {"times", 3000}},
                                                          Json{{"result", {{"stopReason", "end_turn"}}}}})}}}}) {}
};

// A long streamed answer never sits in one label that every chunk would lay out again whole.
TEST_F(AiPaneLongAnswerTest, ALongAnswerIsShownInPiecesOfBoundedSize) {
  mount(WidthClass::wide);
  state.open("s1", QStringLiteral("h1"), QStringLiteral("web-1"));
  state.nav().openSession("s1");
  state.nav().setAssistant(true);
  QCoreApplication::processEvents();
  ASSERT_TRUE(waitUntil([&] { return status().contains("ready"); }, 30s)) << status().toStdString();
  auto* input = find<QPlainTextEdit>("ai-input");
  QTest::keyClicks(input, "go");
  QTest::keyClick(input, Qt::Key_Return);
  const auto longest = [&] {
    qsizetype most = 0, total = 0;
    for (QLabel* label : window->findChildren<QLabel*>()) {
      if (!label->text().startsWith("word")) continue;
      most = std::max(most, label->text().size());
      total += label->text().size();
    }
    return std::pair(most, total);
  };
  ASSERT_TRUE(waitUntil([&] { return longest().second >= 3000 * 5 - 1 && status().contains("ready"); }, 60s))
      << longest().second;
  EXPECT_LE(longest().first, AiStreamText::kPieceChars);
}

// Notes the words an entry of the thread holds when it is shown.
class EntryShowWatcher : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* entry = qobject_cast<QFrame*>(watched);
    if (event->type() == QEvent::Show && entry && entry->property("aiEntry").toBool()) {
      QString words;
      for (QLabel* label : entry->findChildren<QLabel*>()) words += label->text();
      textsWhenShown << words;
    }
    return false;
  }
  QStringList textsWhenShown;
};

// A new entry is shown while it is still empty. Shown later by its layout, after more of a
// streaming answer had arrived, it laid all of that out at once, several times over.
TEST_F(AiPaneLongAnswerTest, EntriesAreShownBeforeTheirWordsArrive) {
  mount(WidthClass::wide);
  state.open("s1", QStringLiteral("h1"), QStringLiteral("web-1"));
  state.nav().openSession("s1");
  state.nav().setAssistant(true);
  QCoreApplication::processEvents();
  ASSERT_TRUE(waitUntil([&] { return status().contains("ready"); }, 30s)) << status().toStdString();
  EntryShowWatcher shows;
  qApp->installEventFilter(&shows);
  QStringList& textsWhenShown = shows.textsWhenShown;
  auto* input = find<QPlainTextEdit>("ai-input");
  QTest::keyClicks(input, "go");
  QTest::keyClick(input, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return status().contains("ready") && textsWhenShown.size() >= 2; }, 60s));
  for (const QString& words : textsWhenShown) EXPECT_TRUE(words.isEmpty()) << words.left(80).toStdString();
}

// The pane with a permission card, light and dark: QUORINDAL_SCREENSHOTS=<folder> saves them there.
TEST_F(AiPaneConversationTest, PermissionCardScreenshots) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  for (const char* themeId : {"papier", "graphite"}) {
    mount(WidthClass::wide);
    Vo vo = Vo::of(window.get());
    vo.colors = colorsForThemeId(QString::fromLatin1(themeId), VoBrightness::light);
    VoThemeScope::install(window.get(), vo);
    state.open("s1", QStringLiteral("h1"), QStringLiteral("web-1"));
    state.nav().openSession("s1");
    state.nav().setAssistant(true);
    QCoreApplication::processEvents();
    // The second theme finds the same chat, still asking.
    const auto asking = [&] { return find("ai-permission") && find("ai-permission")->isVisible(); };
    ASSERT_TRUE(waitUntil([&] { return status().contains("ready") || asking(); }, 30s));
    if (!asking()) {
      auto* input = find<QPlainTextEdit>("ai-input");
      QTest::keyClicks(input, "tidy the notes");
      QTest::keyClick(input, Qt::Key_Return);
    }
    ASSERT_TRUE(waitUntil(asking, 30s));
    QTest::qWait(100);
    window->grab().save(folder + QString("/ai-pane-permission-%1.png").arg(themeId));
    state.nav().setAssistant(false);
    QCoreApplication::processEvents();
  }
}

}  // namespace
}  // namespace quorindal::test
