/*
 * Draws the find and replace bar from state that lives in the find controller. Typing, toggles and
 * buttons only call the controller; its changed signal runs apply(), which copies the state back
 * into the widgets, shows or hides the panel and sizes it. A toggle therefore lights up when
 * apply() reads the new value, not when it is tapped. The read-only flag is the one piece of state
 * kept here, and it affects only the replace row and the height.
 */
#include "ui/screens/editor/editor_find_panel.h"

#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "ssh/editor/editor_find.h"
#include "ui/screens/editor/editor_metrics.h"
#include "ui/screens/editor/editor_texts.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quorindal {

using namespace editor_texts;

// "Aa" or ".*": on draws a faint ink fill inside a strong border.
class FindToggle : public VoInteractive {
 public:
  FindToggle(const QString& text, const QString& name, std::function<void()> onTap, QWidget* parent)
      : VoInteractive(parent), text_(text) {
    setObjectName(name);
    setFixedSize(editor::kFindToggleWidth, editor::kFindButtonSide);
    // Clicking must not take the keyboard focus, so typing can go on in the search field after a
    // toggle.
    setFocusOnClick(false);
    setIsButton(true);
    setOnTap(std::move(onTap));
  }
  void setOn(bool on) {
    // apply() calls this on each state change, typing included, so an unchanged value returns
    // before it costs a repaint.
    if (on_ == on) return;
    on_ = on;
    update();
  }
  bool on() const { return on_; }

 protected:
  void paintContent(QPainter& painter, const VoInteractionState&) override {
    const Vo vo = Vo::of(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(on_ ? QPen(vo.colors.lineStrong(), 1) : Qt::NoPen);
    painter.setBrush(on_ ? voWithAlpha(vo.colors.ink, 0.08) : QColor(Qt::transparent));
    // A 1-wide pen is centred on its path, so the half-unit inset keeps the border inside the
    // widget: at a width of 30 the path runs from 0.5 to 29.5. When off, there is no pen and the
    // brush is transparent, which leaves just the text.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), VoRadius::control, VoRadius::control);
    const VoTextStyle style = vo.type.mono(vo.type.sizeSm(), std::nullopt, 500);
    QFont font(style.fontFamily);
    font.setPixelSize(style.size);
    font.setWeight(QFont::Weight(style.weight));
    painter.setFont(font);
    painter.setPen(on_ ? vo.colors.ink : vo.colors.inkMuted);
    painter.drawText(rect(), Qt::AlignCenter, text_);
  }

 private:
  QString text_;
  bool on_ = false;
};

namespace {

// Built with an empty text; the panel's language callback supplies the tips through setTip(), so
// they can change with the language.
VoIconButton* smallButton(const VoIcon& icon, int glyph, std::function<void()> onPressed, QWidget* parent) {
  auto* b = new VoIconButton(icon, QString(), std::move(onPressed), parent);
  b->setSide(editor::kFindButtonSide);
  b->setIconSize(glyph);
  b->setFocusOnClick(false);
  return b;
}

// Shared by the search and replacement fields. Both report through these callbacks, and apply() is
// the one place that writes text back into them.
VoTextField* field(std::function<void(const QString&)> onChanged, std::function<void(const QString&)> onSubmitted,
                   QWidget* parent) {
  VoTextField::Options options;
  options.mono = true;
  options.dense = true;
  options.onChanged = std::move(onChanged);
  options.onSubmitted = std::move(onSubmitted);
  return new VoTextField(options, parent);
}

}  // namespace

// The controller is held by reference and used by the lambdas below, so it must outlive the panel.
EditorFindPanel::EditorFindPanel(EditorFindController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("editor-find"));
  setAttribute(Qt::WA_StyledBackground, false);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(editor::kFindPadding, editor::kFindPadding, editor::kFindPadding, editor::kFindPadding);
  column->setSpacing(editor::kFindGap);

  auto* first = new QHBoxLayout;
  first->setSpacing(editor::kFindGap);
  // Submitting the search field steps to the next match, the same call as the down arrow button.
  find_ = field([this](const QString& text) { controller_.setQuery(text); },
                [this](const QString&) { controller_.next(); }, this);
  find_->setObjectName(QStringLiteral("find-field"));
  matchCase_ = new FindToggle(
      QStringLiteral("Aa"), QStringLiteral("find-case"), [this] { controller_.toggleMatchCase(); }, this);
  regex_ = new FindToggle(
      QStringLiteral(".*"), QStringLiteral("find-regex"), [this] { controller_.toggleRegex(); }, this);
  count_ = new VoText(
      QString(), [](const Vo& vo) { return vo.type.caption(); }, this);
  count_->setObjectName(QStringLiteral("find-count"));
  count_->setFixedWidth(editor::kFindCountWidth);
  count_->setAlignment(Qt::AlignCenter);
  previous_ = smallButton(
      VoGlyph::arrowUp, editor::kFindArrowIcon, [this] { controller_.previous(); }, this);
  next_ = smallButton(
      VoGlyph::arrowDown, editor::kFindArrowIcon, [this] { controller_.next(); }, this);
  close_ = smallButton(
      VoGlyph::close, editor::kFindCloseIcon, [this] { controller_.close(); }, this);
  close_->setObjectName(QStringLiteral("find-close"));
  first->addWidget(find_, 1);
  first->addWidget(matchCase_);
  first->addWidget(regex_);
  first->addSpacing(editor::kFindCountGap);
  first->addWidget(count_);
  first->addWidget(previous_);
  first->addWidget(next_);
  first->addWidget(close_);
  column->addLayout(first);

  // The second row is a widget of its own rather than a bare layout, so one setVisible() in
  // apply() hides the field and both buttons together.
  replaceRow_ = new QWidget(this);
  auto* second = new QHBoxLayout(replaceRow_);
  second->setContentsMargins(0, 0, 0, 0);
  second->setSpacing(0);
  // Submitting the replacement field replaces the current match, just as the first button does.
  replace_ = field([this](const QString& text) { controller_.setReplacement(text); },
                   [this](const QString&) { controller_.replaceCurrent(); }, replaceRow_);
  replace_->setObjectName(QStringLiteral("replace-field"));
  replaceOne_ = new VoButton(
      QString(), [this] { controller_.replaceCurrent(); }, VoButtonVariant::secondary, replaceRow_);
  replaceOne_->setVariant(VoButtonVariant::secondary);
  replaceOne_->setSmall(true);
  replaceAll_ = new VoButton(
      QString(), [this] { controller_.replaceAll(); }, VoButtonVariant::secondary, replaceRow_);
  replaceAll_->setObjectName(QStringLiteral("find-replace-all"));
  replaceAll_->setVariant(VoButtonVariant::secondary);
  replaceAll_->setSmall(true);
  second->addWidget(replace_, 1);
  second->addSpacing(editor::kFindGap);
  second->addWidget(replaceOne_);
  second->addSpacing(editor::kFindGap);
  second->addWidget(replaceAll_);
  column->addWidget(replaceRow_);

  // Texts are set here and not at construction, so a language change can replace them. apply()
  // closes the list because the count may be showing the translated "no results" text.
  followLanguage(this, [this](const AppLocalizations& t) {
    // Inside a QWidget subclass, a plain find or close would name QWidget's own member, so these
    // text keys carry their namespace.
    find_->setHint(t.text(editor_texts::find));
    replace_->setHint(t.text(replace));
    matchCase_->setToolTip(t.text(matchCase));
    regex_->setToolTip(t.text(regularExpression));
    previous_->setTip(t.text(previous));
    next_->setTip(t.text(editor_texts::next));
    close_->setTip(t.text(editor_texts::close));
    replaceOne_->setLabel(t.text(replace));
    replaceAll_->setLabel(t.text(replaceAll));
    apply();
  });
  // With the panel as context object, Qt drops the connection when the panel is destroyed, and the
  // lambda cannot run on a dead one.
  connect(&controller_.state(), &NotifierSignals::changed, this, [this] { apply(); });
  // paintEvent() reads the colours afresh each time, so a repaint is enough here.
  voWatch(this, [this] { update(); });
  // Sets visibility and size from the present state, without waiting for a first change signal.
  apply();
}

void EditorFindPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Vo vo = Vo::of(this);
  painter.setPen(QPen(vo.colors.line, 1));
  painter.setBrush(vo.colors.raised);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), editor::kFindRadius, editor::kFindRadius);
}

void EditorFindPanel::setReadOnly(bool on) {
  if (readOnly_ == on) return;
  readOnly_ = on;
  apply();
}

// The width is Qt's "no limit" value; apply() takes just the height from here and fixes the width
// at kWidth. Replace mode in a read-only view still gives the height of the find row alone.
QSize EditorFindPanel::preferredSize() const {
  const std::optional<FindState>& s = controller_.state().value();
  if (!s) return {0, 0};
  return {QWIDGETSIZE_MAX, s->replaceMode && !readOnly_ ? editor::kFindReplaceHeight : editor::kFindHeight};
}

void EditorFindPanel::focusFind() {
  if (QWidget* editor = find_->editor()) editor->setFocus(Qt::ShortcutFocusReason);
}

// Carries controller state to the widgets and can be run at any time: repeating it with unchanged
// state leaves texts and toggles as they are.
void EditorFindPanel::apply() {
  const std::optional<FindState>& s = controller_.state().value();
  setVisible(s.has_value());
  // While find is closed there is no state to read. The hidden widgets keep their old contents
  // until it opens again.
  if (!s) return;
  // Typing comes back here through setQuery() and the changed signal. Writing only a differing
  // text keeps that round trip from resetting the field, and its caret, under the user's hands.
  if (find_->text() != s->query) find_->setText(s->query);
  if (replace_->text() != s->replacement) replace_->setText(s->replacement);
  matchCase_->setOn(s->matchCase);
  regex_->setOn(s->regex);
  const bool found = s->hasResult();
  // current counts from zero: index 0 among 12 matches shows as "1/12".
  count_->setText(found ? QStringLiteral("%1/%2").arg(s->current + 1).arg(s->matches.size())
                        : AppLocalizations::of(this).text(noResults));
  previous_->setEnabled(found);
  next_->setEnabled(found);
  replaceOne_->setEnabled(found);
  replaceAll_->setEnabled(found);
  // Must stay the same condition as in preferredSize(), or the height would not fit the rows
  // shown.
  replaceRow_->setVisible(s->replaceMode && !readOnly_);
  const QSize size = preferredSize();
  setFixedSize(kWidth, size.height());
}

}  // namespace quorindal
