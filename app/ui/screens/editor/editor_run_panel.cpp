/*
 * Shows the outcome of a run in a header line and a read-only text box. showOutcome() stores the
 * outcome and the running flag, fills the widgets and ends in restyle(), which derives the colours
 * from the stored pair. Language changes replay the stored outcome, because the body and the exit
 * text contain translated words, while theme changes only need restyle(). The two buttons do
 * nothing but call the functions given to the constructor.
 */
#include "ui/screens/editor/editor_run_panel.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/screens/editor/editor_icons.h"
#include "ui/screens/editor/editor_metrics.h"
#include "ui/screens/editor/editor_texts.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace quorindal {

using namespace editor_texts;

namespace {

enum class RunStatus { none, success, failure };

// The order decides: a running command is neutral whatever the outcome holds, an error counts as
// failure, and having no result at all is neutral again.
RunStatus statusOf(const EditorRunOutcome& outcome, bool running) {
  if (running) return RunStatus::none;
  if (outcome.error) return RunStatus::failure;
  if (!outcome.result) return RunStatus::none;
  // The exit code is optional and an empty one does not equal 0, so an interrupted run counts as a
  // failure.
  return outcome.result->exitCode == 0 ? RunStatus::success : RunStatus::failure;
}

QColor statusColor(const VoColors& c, RunStatus status) {
  switch (status) {
    case RunStatus::success:
      return c.success;
    case RunStatus::failure:
      return c.danger;
    case RunStatus::none:
      break;
  }
  return c.inkMuted;
}

// The status dot; while running, a ring that stands for the spinner.
class StatusDot : public QWidget {
 public:
  explicit StatusDot(QWidget* parent) : QWidget(parent) {
    // The widget has the ring's size in both states, so the header does not shift when a run ends;
    // the dot of 8 sits at (12 - 8) / 2 = 2.
    setFixedSize(editor::kRunSpinner, editor::kRunSpinner);
    voWatch(this, [this] { update(); });
  }
  void set(RunStatus status, bool running) {
    status_ = status;
    running_ = running;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = statusColor(Vo::of(this).colors, status_);
    if (running_) {
      painter.setPen(QPen(color, 1.5));
      // Qt counts arcs in sixteenths of a degree: this starts at twelve o'clock and goes 270
      // degrees clockwise, leaving the upper left quarter open. The inset of 1 keeps the pen of
      // 1.5 inside the widget.
      painter.drawArc(QRectF(rect()).adjusted(1, 1, -1, -1), 90 * 16, -270 * 16);
      return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const qreal side = editor::kRunDot;
    painter.drawEllipse(QRectF((width() - side) / 2, (height() - side) / 2, side, side));
  }

 private:
  RunStatus status_ = RunStatus::none;
  bool running_ = false;
};

}  // namespace

EditorRunPanel::EditorRunPanel(std::function<void()> runAgain, std::function<void()> close, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("editor-run-panel"));
  setMaximumHeight(editor::kRunPanelMaxHeight);
  auto* column = new QVBoxLayout(this);
  // The top pixel is left free for the line that paintEvent() draws there.
  column->setContentsMargins(0, 1, 0, 0);
  column->setSpacing(0);
  auto* header = new QWidget(this);
  header->setFixedHeight(editor::kRunHeaderHeight);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(editor::kBarSide, 0, editor::kStatusRight, 0);
  row->setSpacing(editor::kStatusGap);
  auto* dot = new StatusDot(header);
  dot_ = dot;
  command_ = new VoText(
      QString(), [](const Vo& vo) { return vo.type.mono(editor::runTextSize(vo)); }, header);
  command_->setObjectName(QStringLiteral("editor-run-command"));
  // An ignored width hint keeps a long command from widening the panel; the stretch below gives it
  // whatever room the others leave.
  command_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  exit_ = new VoText(
      QString(), [](const Vo& vo) { return vo.type.ui(editor::kRunMetaSize); }, header);
  exit_->setObjectName(QStringLiteral("editor-run-exit"));
  elapsed_ = new VoText(
      QString(), [](const Vo& vo) { return vo.type.ui(editor::kRunMetaSize, vo.colors.inkMuted); }, header);
  again_ = new VoIconButton(editorIcon(EditorIcon::run), QString(), std::move(runAgain), header);
  again_->setObjectName(QStringLiteral("editor-run-again"));
  close_ = new VoIconButton(VoGlyph::close, QString(), std::move(close), header);
  close_->setObjectName(QStringLiteral("editor-run-close"));
  for (VoIconButton* b : {again_, close_}) {
    b->setSide(editor::kRunButtonSide);
    b->setIconSize(editor::kRunButtonIcon);
    // A click on these buttons leaves the keyboard focus where it was.
    b->setFocusOnClick(false);
  }
  row->addWidget(dot_);
  row->addWidget(command_, 1);
  row->addWidget(exit_);
  row->addWidget(elapsed_);
  row->addWidget(again_);
  row->addWidget(close_);
  column->addWidget(header);
  output_ = new QPlainTextEdit(this);
  output_->setObjectName(QStringLiteral("editor-run-output"));
  output_->setReadOnly(true);
  output_->setFrameShape(QFrame::NoFrame);
  output_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  column->addWidget(output_, 1);
  followLanguage(this, [this](const AppLocalizations& t) {
    again_->setTip(t.text(editor_texts::runAgain));
    close_->setTip(t.text(editor_texts::close));
    showOutcome(outcome_, running_);
  });
  voWatch(this, [this] { restyle(); });
}

// Running wins over an error, and an error over a result. The two streams are joined one after the
// other, not interleaved as they were written: "a" and "b" become "a", a line break, "b".
QString EditorRunPanel::bodyText(const AppLocalizations& t, const EditorRunOutcome& outcome, bool running) {
  if (running) return t.text(runningText);
  if (outcome.error) return *outcome.error;
  if (!outcome.result) return {};
  const CommandResult& r = *outcome.result;
  QString text = r.stdout;
  if (!r.stderr.isEmpty()) {
    // Added only when the output does not already end its last line, so the error stream starts on
    // a line of its own without a blank one before it.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
    text += r.stderr;
  }
  if (r.truncated) text += QStringLiteral("\n[") + t.text(outputTruncated) + QLatin1Char(']');
  // Reached with empty text only when both streams are empty and nothing was cut, since the
  // truncation note would have filled it.
  return text.isEmpty() ? t.text(noOutput) : text;
}

void EditorRunPanel::showOutcome(const EditorRunOutcome& outcome, bool running) {
  outcome_ = outcome;
  running_ = running;
  const AppLocalizations& t = AppLocalizations::of(this);
  const RunStatus status = statusOf(outcome, running);
  static_cast<StatusDot*>(dot_)->set(status, running);
  command_->setText(outcome.command);
  // An error has no exit code or duration to show, so both labels hide for it just as they do
  // during a run.
  const bool result = !running && outcome.result.has_value();
  exit_->setVisible(result);
  elapsed_->setVisible(result);
  if (result) {
    const std::optional<int>& code = outcome.result->exitCode;
    exit_->setText(code ? t.text(exitCode, {{"code", QString::number(*code)}}) : t.text(interrupted));
    // The duration is in microseconds and whole milliseconds are shown, rounded down: 1999 gives 1
    // ms.
    elapsed_->setText(QString::number(outcome.result->elapsed.count() / 1000) + QStringLiteral(" ms"));
  }
  again_->setEnabled(!running);
  output_->setPlainText(bodyText(t, outcome, running));
  restyle();
}

void EditorRunPanel::restyle() {
  const Vo vo = Vo::of(this);
  const RunStatus status = statusOf(outcome_, running_);
  // The style function keeps its own copy of the status, so outcome_ and running_ must be stored
  // before restyle() is called, as showOutcome() does.
  exit_->setStyleOf([status](const Vo& v) { return v.type.ui(editor::kRunMetaSize, statusColor(v.colors, status)); });
  const VoTextStyle mono = vo.type.mono(editor::runTextSize(vo));
  output_->setFont(mono.font());
  QPalette palette = output_->palette();
  palette.setColor(QPalette::Base, vo.colors.raised);
  // Only an error message is shown in the danger colour; the output of a command that exited with
  // a failure keeps the normal ink, and the dot and exit label carry the colour.
  palette.setColor(QPalette::Text, !running_ && outcome_.error ? vo.colors.danger : vo.colors.ink);
  output_->setPalette(palette);
  update();
}

void EditorRunPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const VoColors& c = Vo::of(this).colors;
  painter.fillRect(rect(), c.raised);
  painter.fillRect(QRect(0, 0, width(), 1), c.line);
  // The header begins at 1 and is 30 high, so this line lies at 1 + 30 - 1 = 30, its last pixel
  // row.
  painter.fillRect(QRect(0, 1 + editor::kRunHeaderHeight - 1, width(), 1), c.line);
}

}  // namespace quorindal
