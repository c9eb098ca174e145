/*
 * Builds the tabs that show and change an element's CSS rules, box model and layout, and the
 * page's fonts and animations, all on one scrolling list. The first three are filled once, in
 * their constructors, from a snapshot of the element's details. Their edits go through small
 * coroutines to the page's inspector and do not update the snapshot. The fonts and animations
 * views ask the inspector themselves and rebuild in a fixed order: clear, fill, restore the focus.
 * Handlers keep the page alive through a shared pointer, since a view can be gone before an answer
 * comes.
 */
#include "ui/screens/browser/browser_style_views.h"

#include "l10n/app_localizations.h"
#include "ui/screens/browser/browser_color_dialog.h"
#include "ui/screens/browser/browser_css_color.h"
#include "ui/screens/browser/browser_devtools_texts.h"
#include "ui/screens/browser/browser_dialogs.h"
#include "ui/screens/browser/browser_icons.h"
#include "ui/widgets/vo_badge.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_flow_layout.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_segmented.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_switch.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "web/web_page.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorindal {
namespace {

using namespace devtools_texts;

constexpr int kInset = 10;
constexpr int kGap = 6;
constexpr int kToggleWidth = 19;
constexpr int kSwatch = 11;
constexpr int kBoxMaxWidth = 420;
constexpr int kPositionColumn = 120;
constexpr int kLayoutColumn = 170;
constexpr int kFontUsesWidth = 90;
constexpr int kSmallButton = 24;

// The box diagram reads the same in both themes, as in every browser's tools: the layers keep
// their colours, and their text is dark on them.
const QColor kBoxLayers[] = {voHex(0xF6B26B), voHex(0xFFE599), voHex(0x93C47D), voHex(0x6FA8DC)};
const QColor kBoxLabel = voHex(0x333333);
const QColor kBoxInk = voHex(0x1F1F1F);

const QStringList kDisplays{"block", "inline",      "inline-block", "flex",    "inline-flex",
                            "grid",  "inline-grid", "none",         "contents"};
const QStringList kGaps{"0px", "4px", "8px", "12px", "16px", "24px", "32px"};
// Each entry is a property and the values its drop-down offers, in the order the rows appear. The
// element's own value need not be among them, as choices() adds it when it is missing.
const QList<std::pair<QString, QStringList>> kGridLines{
    {"grid-template-columns",
     {"none", "repeat(2, 1fr)", "repeat(3, 1fr)", "repeat(4, 1fr)", "repeat(auto-fill, minmax(200px, 1fr))", "auto 1fr",
      "1fr auto"}},
    {"grid-template-rows", {"none", "auto", "repeat(2, 1fr)", "auto 1fr auto"}},
    {"grid-auto-flow", {"row", "column", "row dense", "column dense"}},
    {"justify-items", {"stretch", "start", "center", "end"}},
    {"align-items", {"stretch", "start", "center", "end"}},
    {"gap", kGaps},
};
const QList<std::pair<QString, QStringList>> kFlexLines{
    {"flex-direction", {"row", "row-reverse", "column", "column-reverse"}},
    {"flex-wrap", {"nowrap", "wrap", "wrap-reverse"}},
    {"justify-content", {"flex-start", "center", "flex-end", "space-between", "space-around", "space-evenly"}},
    {"align-items", {"stretch", "flex-start", "center", "flex-end", "baseline"}},
    {"align-content", {"normal", "flex-start", "center", "flex-end", "space-between", "space-around", "stretch"}},
    {"gap", kGaps},
};
const QStringList kPositioning{"position", "top",        "right",   "bottom", "left",
                               "z-index",  "box-sizing", "display", "float",  "overflow"};

// Gives an empty string when the property is not in the snapshot. Callers rely on that: the box
// tab skips such a row, and the layout tab leaves its drop-down without a preset value.
QString computedOf(const ElementDetails& details, const QString& name) {
  for (const auto& [key, value] : details.computed) {
    if (key == name) return value;
  }
  return {};
}

// Qt reads a tooltip that looks like markup as markup: the page's texts are escaped inside one
// that says it is.
QString plainTip(const QString& text) {
  return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

VoText* text(const QString& s, VoText::StyleOf style, QWidget* parent) {
  return new VoText(s, std::move(style), parent);
}
VoTextStyle muted(const Vo& vo) { return vo.type.smallMuted(); }
VoTextStyle monoInk(const Vo& vo) { return vo.type.monoSmall().withColor(vo.colors.ink); }
VoTextStyle monoMuted(const Vo& vo) { return vo.type.monoSmall().withColor(vo.colors.inkMuted); }

VoIconButton* iconButton(const VoIcon& icon, const QString& tip, std::function<void()> onPressed, QWidget* parent) {
  auto* button = new VoIconButton(icon, tip, std::move(onPressed), parent);
  button->setSide(kSmallButton);
  button->setIconSize(13);
  return button;
}

// Page changes run on the page's inspector: the view that started one is rebuilt by its answer.
QCoro::Task<void> setInline(std::shared_ptr<WebPage> page, QString id, QString name, QString value) {
  // The parameters are taken by value, so the coroutine's own frame holds the page and the strings
  // until the answer comes, even when the widget that started it has been deleted.
  QCoro::Task<void> setting = page->inspector().setInlineStyle(std::move(id), std::move(name), std::move(value));
  co_await std::move(setting);
}

QCoro::Task<void> setRule(std::shared_ptr<WebPage> page, CssRule rule, QString name, QString value, bool important) {
  QCoro::Task<void> setting =
      page->inspector().setRuleProperty(std::move(rule), std::move(name), std::move(value), important);
  co_await std::move(setting);
}

QCoro::Task<void> toggleRule(std::shared_ptr<WebPage> page, CssRule rule, CssDeclaration declaration, bool on) {
  QCoro::Task<void> toggling = page->inspector().toggleRuleProperty(std::move(rule), std::move(declaration), on);
  co_await std::move(toggling);
}

// Tries colours live; the value from before comes back when the dialog is dismissed.
QCoro::Task<void> pickRuleColour(std::shared_ptr<WebPage> page, QPointer<QWidget> context, CssRule rule,
                                 CssDeclaration declaration) {
  // Each colour tried starts a write of its own that nobody waits for. A QCoro task starts at once
  // and runs on after its handle is dropped, so the dialog is not held up.
  const auto live = [page, rule, declaration](const QString& css) {
    setRule(page, rule, declaration.name, css, declaration.important);
  };
  QCoro::Task<std::optional<QString>> asking = showColorDialog(context, declaration.value, live);
  const std::optional<QString> chosen = co_await std::move(asking);
  // This last write happens whatever the dialog returned. With "#ff0000" before and "#00ff00"
  // tried, a dismissal writes "#ff0000" again, because the live attempts have already changed the
  // page. The important flag is passed along each time so that picking a colour does not drop it.
  QCoro::Task<void> setting =
      setRule(page, rule, declaration.name, chosen.value_or(declaration.value), declaration.important);
  co_await std::move(setting);
}

QCoro::Task<void> addDeclarationTo(std::shared_ptr<WebPage> page, QPointer<QWidget> context, CssRule rule) {
  const AppLocalizations& t = AppLocalizations::of(context);
  QCoro::Task<std::optional<std::pair<QString, QString>>> asking =
      showNameValueDialog(context, NameValueRequest{QStringLiteral("devtools-decl"), std::nullopt,
                                                    t.text(propertyLabel), std::nullopt, t.text(valueLabel)});
  const std::optional<std::pair<QString, QString>> answer = co_await std::move(asking);
  // A dismissed dialog writes nothing. Otherwise the new declaration is sent without the important
  // flag, which this dialog does not ask for.
  if (!answer) co_return;
  QCoro::Task<void> setting = setRule(page, rule, answer->first, answer->second, false);
  co_await std::move(setting);
}

// One value of the element's inline style, asked in the name and value dialog.
QCoro::Task<void> editInline(std::shared_ptr<WebPage> page, QPointer<QWidget> context, QString keyPrefix, QString id,
                             QString property, QString value, std::function<void(QString)> apply) {
  const AppLocalizations& t = AppLocalizations::of(context);
  QCoro::Task<std::optional<std::pair<QString, QString>>> asking = showNameValueDialog(
      context, NameValueRequest{keyPrefix, property, t.text(propertyLabel), value, t.text(valueLabel)});
  const std::optional<std::pair<QString, QString>> answer = co_await std::move(asking);
  if (!answer) co_return;
  // With an apply function the caller does the writing, and without one the value goes to the
  // inline style below. Either way only the answer's value is used: the property stays the one
  // passed in, whatever name the answer carries.
  if (apply) {
    apply(answer->second);
    co_return;
  }
  QCoro::Task<void> setting = setInline(page, id, property, answer->second);
  co_await std::move(setting);
}

// A swatch of a colour found in a value; only one drawn from the value itself can be picked.
class Swatch : public VoInteractive {
 public:
  Swatch(QColor color, int side, std::function<void()> onTap, QWidget* parent) : VoInteractive(parent), color_(color) {
    setFixedSize(side, side);
    setFocusRingRadius(2);
    if (onTap) {
      setOnTap(std::move(onTap));
    } else {
      // Without a handler the swatch is only a picture of the colour, so it leaves the tab order
      // and shows no hand cursor.
      setFocusable(false);
      setCursorShape(Qt::ArrowCursor);
    }
  }
  QColor color() const { return color_; }

 protected:
  void paintContent(QPainter& painter, const VoInteractionState&) override {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(vo().colors.line, 1));
    painter.setBrush(color_);
    // A pen one pixel wide is centred on its path, so the half pixel inset puts it on whole
    // pixels. For a side of 11 the path runs from 0.5 to 10.5 and the line covers the outermost
    // pixel on each edge; without the inset half of it would be cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
  }

 private:
  QColor color_;
};

// A text that acts on a click, Enter or Space: a number of the box diagram.
class TapText : public VoInteractive {
 public:
  using StyleOf = std::function<VoTextStyle(const Vo&, bool hovered)>;
  TapText(QString text, StyleOf style, std::function<void()> onTap, QWidget* parent)
      : VoInteractive(parent), text_(std::move(text)), style_(std::move(style)) {
    setFocusRingRadius(2);
    setOnTap(std::move(onTap));
    setSemanticLabel(text_);
  }
  QString text() const { return text_; }
  QSize sizeHint() const override {
    // Measured in the hovered style, since the numbers of the diagram turn from weight 400 to 700
    // under the pointer. Measuring the resting style could clip the bolder text or make the layout
    // jump. The extra 6 and 2 pixels leave 3 at each side and 1 above and below.
    const VoTextStyle s = style_(vo(), true);
    const QFontMetrics metrics(s.font());
    return {metrics.horizontalAdvance(text_) + 6, int(std::ceil(s.lineHeightPx())) + 2};
  }

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override {
    const VoTextStyle s = style_(vo(), state.hovered || state.focused);
    painter.setFont(s.font());
    painter.setPen(s.color);
    painter.drawText(rect(), Qt::AlignCenter, text_);
  }

 private:
  QString text_;
  StyleOf style_;
};

// The run of a declaration: name, ": ", swatch, value, " !important", ";".
class DeclarationText : public VoInteractive {
 public:
  DeclarationText(const CssDeclaration& d, std::optional<QColor> swatch, std::function<void()> onSwatch,
                  std::function<void()> onTap, QWidget* parent)
      : VoInteractive(parent), d_(d) {
    setFocusRingRadius(2);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Declarations that cannot be edited come without a handler and are then neither focusable nor
    // shown as clickable.
    if (onTap) {
      setOnTap(std::move(onTap));
    } else {
      setFocusable(false);
      setCursorShape(Qt::ArrowCursor);
    }
    setSemanticLabel(d_.name + QStringLiteral(": ") + d_.value);
    if (swatch) {
      // The swatch is a child widget with a handler of its own, so picking a colour and editing
      // the value are separate targets within one run. An empty handler makes it display only.
      swatch_ = new Swatch(*swatch, kSwatch, std::move(onSwatch), this);
      swatch_->setObjectName(QStringLiteral("devtools-swatch-") + d_.name);
    }
  }
  Swatch* swatch() const { return swatch_; }
  QSize sizeHint() const override { return {runWidth(), int(std::ceil(vo().type.monoSmall().lineHeightPx())) + 4}; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    // The swatch has to sit in the gap that paintContent leaves after the name and colon. Both
    // start at 2 pixels and measure with the same font, so a change to the start, the font or the
    // gap must be made in both places, and in runWidth.
    if (swatch_) swatch_->move(swatchX(), (height() - kSwatch) / 2);
  }
  void paintContent(QPainter& painter, const VoInteractionState&) override {
    const Vo v = vo();
    const bool isMuted = d_.disabled || d_.overridden;
    // Muting and striking are separate signs. An overridden declaration that is still on is muted
    // and struck through; a disabled one is only muted, even when it is overridden as well, and
    // its toggle shows the rest.
    const bool struck = d_.overridden && !d_.disabled;
    QFont mono = v.type.monoSmall().font();
    QFont struckFont = mono;
    struckFont.setStrikeOut(struck);
    const QFontMetrics metrics(mono);
    int x = 2;
    // Centres the text by its ascent and descent. With a height of 20, an ascent of 12 and a
    // descent of 4 the baseline is at 14, so the text spans 2 to 18 and leaves 2 pixels on both
    // sides.
    const int baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
    // Draws one piece and moves x on by its width, so the calls below must stay in reading order.
    // All pieces are measured with the plain font, as a strike-out line does not change the
    // advance.
    const auto run = [&](const QString& s, const QFont& font, const QColor& color) {
      painter.setFont(font);
      painter.setPen(color);
      painter.drawText(x, baseline, s);
      x += metrics.horizontalAdvance(s);
    };
    run(d_.name, struckFont, isMuted ? v.colors.inkMuted : v.colors.ink);
    run(QStringLiteral(": "), mono, v.colors.inkMuted);
    // The child paints itself. Here x only jumps over its 11 pixels and the 4 after it.
    if (swatch_) x += kSwatch + 4;
    run(d_.value, struckFont, isMuted ? v.colors.inkMuted : voWithAlpha(v.colors.ink, 0.85));
    if (d_.important) run(QStringLiteral(" !important"), mono, v.colors.inkMuted);
    run(QStringLiteral(";"), mono, v.colors.inkMuted);
  }

 private:
  int swatchX() const {
    const QFontMetrics metrics(vo().type.monoSmall().font());
    return 2 + metrics.horizontalAdvance(d_.name + QStringLiteral(": "));
  }
  // The width of everything paintContent draws: the text, 15 pixels when there is a swatch, and 2
  // at each end. The semicolon is added before the important mark here, which makes no difference
  // as only the length counts.
  int runWidth() const {
    const QFontMetrics metrics(vo().type.monoSmall().font());
    QString all = d_.name + QStringLiteral(": ") + d_.value + QStringLiteral(";");
    if (d_.important) all += QStringLiteral(" !important");
    return metrics.horizontalAdvance(all) + (swatch_ ? kSwatch + 4 : 0) + 4;
  }

  CssDeclaration d_;
  Swatch* swatch_ = nullptr;
};

// A box in the raised surface colour with a line border and soft corners.
class Card : public QWidget {
 public:
  explicit Card(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const Vo vo = Vo::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(vo.colors.line, 1));
    painter.setBrush(vo.colors.raised);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }
};

// One layer of the box diagram: its colour, a faint border, its label.
class Layer : public QWidget {
 public:
  explicit Layer(QColor color, QWidget* parent) : QWidget(parent), color_(color) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), color_);
    // Black at an alpha of 38 out of 255, about 15 percent, darkens whatever layer colour lies
    // below, so one pen serves all four layers.
    painter.setPen(QPen(QColor(0, 0, 0, 38), 1));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  }

 private:
  QColor color_;
};

// The thin bar of an animation's progress: line-coloured track, ink bar.
class Progress : public QWidget {
 public:
  // Expects a fraction from 0 to 1 and does not limit it here; the caller clamps it. At 0.25 a bar
  // 200 pixels wide has 50 filled.
  Progress(double fraction, QWidget* parent) : QWidget(parent), fraction_(fraction) { setFixedHeight(3); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const Vo vo = Vo::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), vo.colors.line);
    painter.fillRect(QRectF(0, 0, width() * fraction_, height()), vo.colors.ink);
  }

 private:
  double fraction_;
};

// A line under a row of the fonts and animations lists.
QWidget* ruled(QWidget* row) {
  row->setAttribute(Qt::WA_StyledBackground, false);
  auto* rule = new QWidget(row);
  rule->setFixedHeight(1);
  // A plain widget paints no background of its own. With auto fill on it paints the Window colour
  // of its palette, which is what look() sets.
  rule->setAutoFillBackground(true);
  const auto look = [rule] {
    QPalette palette = rule->palette();
    palette.setColor(QPalette::Window, Vo::of(rule).colors.line);
    rule->setPalette(palette);
  };
  look();
  voWatch(rule, look);
  // The cast is unchecked: the row must already have a box layout, and a vertical one for the rule
  // to end up at the bottom. Call this after the layout is set and its lines are added.
  static_cast<QBoxLayout*>(row->layout())->addWidget(rule);
  return row;
}

}  // namespace

// ---- The list under every tab ----

BrowserDetailsList::BrowserDetailsList(const QString& name, QWidget* parent) : QScrollArea(parent) {
  setObjectName(name);
  setFrameShape(QFrame::NoFrame);
  // The body follows the width of the viewport. As the horizontal scroll bar is off, long texts
  // have to wrap or be given a limited width by the views that add them.
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget;
  column_ = new QVBoxLayout(body);
  column_->setContentsMargins(kInset, kInset, kInset, kInset);
  column_->setSpacing(kGap + 2);
  // Keeps a short list packed at the top; without it the rows would be spread over the full
  // height.
  column_->setAlignment(Qt::AlignTop);
  setWidget(body);
  const auto look = [this] {
    const Vo vo = Vo::of(this);
    // The scroll area, its viewport and the body are three widgets stacked on one another, so each
    // gets the surface colour and fills itself with it.
    for (QWidget* w : {static_cast<QWidget*>(this), viewport(), widget()}) {
      QPalette palette = w->palette();
      palette.setColor(QPalette::Window, vo.colors.surface);
      w->setPalette(palette);
      w->setAutoFillBackground(true);
    }
  };
  look();
  voWatch(this, look);
}

void BrowserDetailsList::clear() {
  QWidget* focus = QApplication::focusWidget();
  // The focused widget is about to be deleted, so only its object name is kept, for restoreFocus()
  // to find its successor. This is why the controls in the rebuilt rows need names that stay the
  // same from one build to the next. A focus outside the list is left alone.
  if (focus && isAncestorOf(focus) && !focus->objectName().isEmpty()) focused_ = focus->objectName();
  // A nested layout is its own item; the widgets in it are the body's children, gone below.
  while (QLayoutItem* item = column_->takeAt(0)) delete item;
  for (QWidget* w : widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // A rebuild can start inside a handler of one of these widgets, as when a rate is chosen in
    // the animations tab. Deleting it on the spot would destroy it while its own code still runs,
    // so deletion waits for the event loop. Hiding it now keeps the old rows from showing among
    // the new ones until then.
    w->hide();
    w->deleteLater();
  }
}

void BrowserDetailsList::restoreFocus() {
  if (focused_.isEmpty()) return;
  // The name is taken out before the search, so it serves one rebuild only. If nothing of that
  // name exists any more it is forgotten, and a later rebuild does not suddenly move the focus.
  const QString name = std::exchange(focused_, QString());
  for (QWidget* w : widget()->findChildren<QWidget*>(name)) {
    if (w->isVisibleTo(widget()) || !w->isHidden()) {
      w->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

// ---- Rules ----

QString BrowserRulesView::ruleId(const CssRule& rule) {
  // The path of a nested rule becomes a dotted id, so 0, 3, 1 gives "0.3.1". The inline style has
  // no such path and gets a fixed word. The ids end up in object names, which tell the cards
  // apart.
  if (rule.inline_) return QStringLiteral("inline");
  QStringList parts;
  for (const int i : rule.path) parts << QString::number(i);
  return parts.join(QLatin1Char('.'));
}

BrowserRulesView::BrowserRulesView(std::shared_ptr<WebPage> page, ElementDetailsPtr details, QWidget* parent)
    : BrowserDetailsList(QStringLiteral("devtools-rules"), parent),
      page_(std::move(page)),
      details_(std::move(details)) {
  if (!details_) return;
  QMap<QString, QString> variables;
  // The variables are put in a map once for the whole list, as every declaration looks its
  // references up by name. Should a name occur twice, the later value wins.
  for (const CssVariable& v : details_->vars) variables.insert(v.name, v.value);
  QList<CssRule> cards = details_->rules;
  // An element without an inline style still gets an empty card for it at the top. Its inherited
  // field is empty, so it counts as editable and carries the button that adds the first
  // declaration.
  if (std::none_of(cards.begin(), cards.end(), [](const CssRule& r) { return r.inline_; })) {
    CssRule placeholder;
    placeholder.selector = placeholder.source = QStringLiteral("element.style");
    placeholder.inline_ = true;
    cards.prepend(placeholder);
  }
  for (const CssRule& rule : cards) column()->addWidget(card(rule, variables));
  // This asks the snapshot, not the cards, so the placeholder added above does not hide the note.
  if (details_->rules.isEmpty()) {
    auto* note = voWrapping(text(AppLocalizations::of(this).text(noRuleApplies), muted, widget()));
    note->setObjectName(QStringLiteral("devtools-rules-none"));
    column()->addWidget(note);
  }
}

QWidget* BrowserRulesView::card(const CssRule& rule, const QMap<QString, QString>& variables) {
  const AppLocalizations& t = AppLocalizations::of(this);
  // Rules inherited from an ancestor are shown for reading only: their card names the ancestor and
  // has no add button, and their declarations get no toggle, no editing and no colour picker.
  const bool editable = rule.inherited.isEmpty();
  auto* box = new Card(widget());
  box->setObjectName(QStringLiteral("devtools-rule-") + ruleId(rule));
  auto* lines = new QVBoxLayout(box);
  lines->setContentsMargins(8, 6, 8, 6);
  lines->setSpacing(2);
  auto* head = new QHBoxLayout;
  head->setSpacing(kGap);
  auto* titles = new QHBoxLayout;
  titles->setSpacing(0);
  if (!editable) titles->addWidget(text(t.text(inheritedFrom) + rule.inherited + QStringLiteral("  "), muted, box));
  auto* selector = text(
      rule.inline_ ? QStringLiteral("element.style") : rule.selector,
      [](const Vo& vo) { return vo.type.mono(12, vo.colors.ink, 500); }, box);
  selector->setObjectName(QStringLiteral("devtools-rule-selector"));
  selector->setToolTip(plainTip(selector->text()));
  titles->addWidget(selector, 1);
  if (!rule.media.isEmpty()) titles->addWidget(text(QStringLiteral("  ") + rule.media, muted, box));
  head->addLayout(titles, 1);
  if (!rule.inline_) {
    auto* source = text(rule.shortSource(), muted, box);
    source->setToolTip(plainTip(rule.source));
    head->addWidget(source);
  }
  if (editable) {
    const std::shared_ptr<WebPage> page = page_;
    // The dialog is given the window as its context, not the button or the card, because a rebuild
    // can delete those while the dialog is open. The pointer to the window turns null if the
    // window goes too. The rule is copied into the handler, since the loop variable it comes from
    // does not last.
    auto* add = iconButton(
        VoGlyph::plus, t.text(addDeclaration),
        [this, page, rule] { addDeclarationTo(page, QPointer<QWidget>(window()), rule); }, box);
    add->setObjectName(QStringLiteral("devtools-rule-add-") + ruleId(rule));
    head->addWidget(add);
  }
  lines->addLayout(head);
  if (rule.props.isEmpty()) {
    auto* empty = text(QStringLiteral("{ }"), monoMuted, box);
    empty->setObjectName(QStringLiteral("devtools-rule-empty"));
    lines->addWidget(empty);
  }
  for (const CssDeclaration& d : rule.props) lines->addWidget(declaration(rule, d, variables, box));
  return box;
}

QWidget* BrowserRulesView::declaration(const CssRule& rule, const CssDeclaration& d,
                                       const QMap<QString, QString>& variables, QWidget* parent) {
  const bool editable = rule.inherited.isEmpty();
  const std::shared_ptr<WebPage> page = page_;
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("devtools-decl-row-") + d.name);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(2);
  if (editable) {
    // The last argument of toggleRule is the state wanted, not the present one: passing the
    // disabled flag turns a disabled declaration on and an enabled one off. The icon shows the
    // present state.
    auto* toggle = new VoIconButton(
        browserIcon(d.disabled ? BrowserIcon::boxOff : BrowserIcon::boxOn), QString(),
        [page, rule, d] { toggleRule(page, rule, d, d.disabled); }, row);
    toggle->setToolTip(plainTip(d.name));
    toggle->setSemanticLabel(d.name);
    toggle->setObjectName(QStringLiteral("devtools-decl-toggle-") + d.name);
    toggle->setSide(kToggleWidth);
    toggle->setIconSize(13);
    line->addWidget(toggle);
  } else {
    // Fills the place of the missing toggle, so the texts of inherited declarations are indented
    // like the editable ones.
    line->addSpacing(kToggleWidth);
  }
  // A colour of the value itself can be picked; one reached through var() is only shown.
  const std::optional<QColor> own = parseCssColor(d.value);
  std::optional<QColor> shown = own;
  // Finds the first var() reference of the value, with or without a fallback: in "var(--accent,
  // red)" it captures "--accent". If that variable is "#3366ff", the row's tooltip reads "--accent
  // = #3366ff" and the swatch takes its colour from there, unless the value itself parsed as a
  // colour. Being static, the pattern is compiled once for all rows.
  static const QRegularExpression reference(QStringLiteral("var\\((--[\\w-]+)"));
  const QRegularExpressionMatch match = reference.match(d.value);
  if (match.hasMatch() && variables.contains(match.captured(1))) {
    row->setToolTip(plainTip(match.captured(1) + QStringLiteral(" = ") + variables.value(match.captured(1))));
    if (!shown) shown = parseCssColor(variables.value(match.captured(1)));
  }
  std::function<void()> onSwatch;
  if (own && editable) onSwatch = [this, page, rule, d] { pickRuleColour(page, QPointer<QWidget>(window()), rule, d); };
  auto* textRow = new QWidget(row);
  auto* textLine = new QHBoxLayout(textRow);
  textLine->setContentsMargins(0, 0, 0, 0);
  textLine->setSpacing(0);
  line->addWidget(textRow, 1);
  std::function<void()> onTap;
  if (editable) {
    // Edit mode lives until Enter: the row then sends the value, and the new details rebuild it.
    onTap = [page, rule, d, textRow, textLine] {
      // Item 0 is the declaration's own run, added at the end of this method before any click can
      // happen. It must stay the first item, as the handler below brings it back by the same
      // index. While it is hidden it cannot be clicked, so a second editor does not open.
      textLine->itemAt(0)->widget()->hide();
      auto* name = text(d.name + QStringLiteral(": "), monoInk, textRow);
      VoTextFieldOptions options;
      options.mono = true;
      options.dense = true;
      auto* field = new VoTextField(options, textRow);
      field->setObjectName(QStringLiteral("devtools-decl-edit-") + d.name);
      field->setText(d.value);
      textLine->addWidget(name);
      textLine->addWidget(field, 1);
      if (auto* edit = qobject_cast<QLineEdit*>(field->editor())) {
        // The line edit is also the context of the connection, so the connection ends with the
        // field.
        QObject::connect(edit, &QLineEdit::returnPressed, edit, [page, rule, d, edit, name, field, textLine] {
          const QString value = edit->text().trimmed();
          name->hide();
          field->hide();
          // This code runs inside a signal of the field's own editor, so the field may only be
          // deleted later. Hiding it first lets the run take its place at once.
          field->deleteLater();
          name->deleteLater();
          textLine->itemAt(0)->widget()->show();
          // The value is compared after trimming, so " red " entered over "red" sends nothing. No
          // new details come in that case, which is why the old run has to be shown again by hand.
          if (value != d.value) setRule(page, rule, d.name, value, d.important);
        });
        edit->setFocus(Qt::OtherFocusReason);
      }
    };
  }
  auto* run = new DeclarationText(d, shown, onSwatch, onTap, textRow);
  run->setObjectName(QStringLiteral("devtools-decl-") + ruleId(rule) + QLatin1Char('-') + d.name);
  textLine->addWidget(run, 1);
  return row;
}

// ---- Box ----

QString BrowserBoxView::number(double value) {
  // Whole numbers lose their decimals and others are rounded to one: 12 gives "12", 12.34 gives
  // "12.3" and 12.96 gives "13.0".
  if (value == std::floor(value)) return QString::number(qint64(value));
  return QString::number(value, 'f', 1);
}

BrowserBoxView::BrowserBoxView(std::shared_ptr<WebPage> page, ElementDetailsPtr details, QWidget* parent)
    : BrowserDetailsList(QStringLiteral("devtools-box"), parent), page_(std::move(page)), details_(std::move(details)) {
  const AppLocalizations& t = AppLocalizations::of(this);
  // An element can come without box data. The code below and the helpers read the box without a
  // check, so they must only be reached past this return.
  if (!details_ || !details_->box) {
    auto* prompt = voWrapping(text(
        t.text(boxPrompt), [](const Vo& vo) { return vo.type.bodyMuted(); }, widget()));
    prompt->setAlignment(Qt::AlignCenter);
    column()->addWidget(prompt);
    return;
  }
  const BoxModel& box = *details_->box;
  // The middle shows both dimensions but edits the width alone: a box of 200 by 50.5 reads "200 ×
  // 50.5", and the dialog opens with "200px". It has no parent yet because the content layer is
  // created after it and adopts it below.
  auto* size = edit(QStringLiteral("width"), number(box.width) + QStringLiteral(" × ") + number(box.height), box.width,
                    true, nullptr);
  size->setObjectName(QStringLiteral("devtools-box-size"));
  auto* content = new Layer(kBoxLayers[3], widget());
  auto* inner = new QHBoxLayout(content);
  inner->setContentsMargins(8, 6, 8, 6);
  size->setParent(content);
  inner->addWidget(size, 0, Qt::AlignCenter);
  QWidget* nested = content;
  // Builds from the inside out: index 2 puts the padding around the content, 1 the border around
  // that, and 0 the margin outermost. After the loop, nested is the margin layer, so the maximum
  // width holds for the whole diagram.
  for (int i = 2; i >= 0; --i) nested = layer(i, nested, widget());
  nested->setMaximumWidth(kBoxMaxWidth);
  auto* centre = new QHBoxLayout;
  centre->addStretch(1);
  // The large stretch gives the diagram nearly all the width until it reaches its limit of 420
  // pixels. What is left over then goes to the two equal stretches, which centres it.
  centre->addWidget(nested, 100);
  centre->addStretch(1);
  column()->addLayout(centre);
  column()->addWidget(voWrapping(text(t.text(boxNote), muted, widget())));
  for (const QString& name : kPositioning) {
    const QString value = computedOf(*details_, name);
    if (value.isEmpty()) continue;
    auto* line = new QHBoxLayout;
    auto* key = text(name, monoInk, widget());
    key->setFixedWidth(kPositionColumn);
    line->addWidget(key);
    line->addWidget(text(value, monoMuted, widget()), 1);
    column()->addLayout(line);
  }
}

QWidget* BrowserBoxView::edit(const QString& property, const QString& shown, double value, bool strong,
                              QWidget* parent) {
  const std::shared_ptr<WebPage> page = page_;
  // The id and the page are copied into the handler, so a change reaches the element this number
  // was drawn for, even if the view is replaced while the dialog is open. It is written to the
  // element's inline style, whichever rule the measured value came from.
  const QString id = details_->id;
  auto* tap = new TapText(
      shown, TapText::StyleOf([strong](const Vo& vo, bool hovered) {
        // The strong text of the size keeps weight 500 and does not react to the pointer; the side
        // numbers turn from 400 to 700.
        return vo.type.mono(11, kBoxInk, strong ? 500 : (hovered ? 700 : 400));
      }),
      [this, page, id, property, value] {
        editInline(page, QPointer<QWidget>(window()), QStringLiteral("devtools-box"), id, property,
                   number(value) + QStringLiteral("px"), {});
      },
      parent);
  tap->setObjectName(QStringLiteral("devtools-box-") + property);
  return tap;
}

QWidget* BrowserBoxView::layer(int index, QWidget* inner, QWidget* parent) {
  const AppLocalizations& t = AppLocalizations::of(this);
  const BoxModel& box = *details_->box;
  const Quad& values = index == 0 ? box.margin : index == 1 ? box.border : box.padding;
  const QString base = index == 0   ? QStringLiteral("margin")
                       : index == 1 ? QStringLiteral("border")
                                    : QStringLiteral("padding");
  // The width of a border has its side in the middle of the name, so layer 1 and side 0 give
  // "border-top-width", while layer 2 and side 3 give plain "padding-left".
  const QString suffix = index == 1 ? QStringLiteral("-width") : QString();
  const Text* labels[] = {&boxMargin, &boxBorder, &boxPadding};
  const char* sides[] = {"-top", "-right", "-bottom", "-left"};
  auto* outer = new Layer(kBoxLayers[index], parent);
  auto* grid = new QGridLayout(outer);
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setSpacing(4);
  const auto numberAt = [&](int side) {
    const double v = values[std::size_t(side)];
    // A zero is drawn as a dash to keep the diagram quiet, but the number itself is passed on, so
    // the dialog still opens with "0px".
    return edit(base + QString::fromLatin1(sides[side]) + suffix, v == 0 ? QStringLiteral("-") : number(v), v, false,
                outer);
  };
  auto* label = text(
      t.text(*labels[index]), [](const Vo& vo) { return vo.type.ui(10, kBoxLabel); }, outer);
  // The grid has three rows and three columns with the inner layer in the middle cell. The sides
  // are numbered clockwise from the top, so 0 goes above, 1 to the right, 2 below and 3 to the
  // left. The label shares the top row, in the corner.
  grid->addWidget(label, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
  grid->addWidget(numberAt(0), 0, 1, Qt::AlignCenter);
  grid->addWidget(numberAt(3), 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
  inner->setParent(outer);
  grid->addWidget(inner, 1, 1);
  grid->addWidget(numberAt(1), 1, 2, Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(numberAt(2), 2, 1, Qt::AlignCenter);
  grid->setColumnStretch(1, 1);
  // Equal minimum widths at the left and right keep the inner box near the middle when one side
  // holds a dash and the other a longer number.
  grid->setColumnMinimumWidth(0, 40);
  grid->setColumnMinimumWidth(2, 40);
  return outer;
}

// ---- Layout ----

QStringList BrowserLayoutView::choices(const QString& current, QStringList listed) {
  // A computed value is often not one of the listed words: column tracks usually come back in
  // pixels, such as "200px 200px". It is then put first, so the drop-down can show it as the
  // present choice. The list is a copy, so the shared constants stay unchanged.
  if (!current.isEmpty() && !listed.contains(current)) listed.prepend(current);
  return listed;
}

BrowserLayoutView::BrowserLayoutView(std::shared_ptr<WebPage> page, ElementDetailsPtr details, QWidget* parent)
    : BrowserDetailsList(QStringLiteral("devtools-layout-view"), parent),
      page_(std::move(page)),
      details_(std::move(details)) {
  if (!details_) return;
  const AppLocalizations& t = AppLocalizations::of(this);
  line(QStringLiteral("display"), kDisplays);
  // The display row is already in place at this point, so an element that is neither a grid nor a
  // flex container can still be turned into one.
  if (details_->layout.isEmpty()) {
    column()->addWidget(voWrapping(text(
        t.text(notGridNorFlex), [](const Vo& vo) { return vo.type.bodyMuted(); }, widget())));
    return;
  }
  WebInspector& inspector = page_->inspector();
  const std::shared_ptr<WebPage> keep = page_;
  auto* overlay = new VoSwitch(
      inspector.layoutOverlay.value(),
      [keep](bool on) {
        // The inner lambda is a coroutine and captures nothing on purpose. Its arguments are
        // copied into the coroutine's frame, whereas captures would live in the lambda object,
        // which is gone before the answer comes.
        [](std::shared_ptr<WebPage> page, bool on) -> QCoro::Task<void> {
          QCoro::Task<void> setting = page->inspector().setLayoutOverlay(on);
          co_await std::move(setting);
        }(keep, on);
      },
      t.text(showOverlay), std::nullopt, widget());
  overlay->setObjectName(QStringLiteral("devtools-layout-overlay"));
  // The overlay setting belongs to the inspector, so the switch also follows changes made
  // elsewhere. With the switch as context, the connection ends when it is deleted.
  QObject::connect(&inspector.layoutOverlay, &NotifierSignals::changed, overlay,
                   [overlay, &inspector] { overlay->setValue(inspector.layoutOverlay.value()); });
  column()->addWidget(overlay);
  // Only the exact word "grid" selects the grid rows; any other layout that is not empty gets the
  // flex rows.
  for (const auto& [property, listed] : details_->layout == QLatin1String("grid") ? kGridLines : kFlexLines)
    line(property, listed);
}

void BrowserLayoutView::line(const QString& property, const QStringList& listed) {
  const AppLocalizations& t = AppLocalizations::of(this);
  const QString current = computedOf(*details_, property);
  const std::shared_ptr<WebPage> page = page_;
  const QString id = details_->id;
  // Both ways to change the property, the drop-down and the free text dialog behind the brush, end
  // in this one function. It holds copies only and does not need the view.
  const auto apply = [page, id, property](const QString& value) { setInline(page, id, property, value); };
  auto* row = new QHBoxLayout;
  row->setSpacing(kGap);
  auto* name = text(property, monoInk, widget());
  name->setFixedWidth(kLayoutColumn);
  auto* select = new VoSelect<QString>(widget());
  select->setObjectName(QStringLiteral("devtools-layout-") + property);
  select->setMono(true);
  select->setSmall(true);
  std::vector<VoMenuItem<QString>> items;
  for (const QString& choice : choices(current, listed)) items.push_back(VoMenuItem<QString>{choice, choice});
  select->setItems(std::move(items));
  if (!current.isEmpty()) select->setValue(current);
  // The handler is set after the present value, so filling in that value cannot write it back to
  // the page as an inline style.
  select->setOnChanged(apply);
  auto* edit = iconButton(
      browserIcon(BrowserIcon::brush), t.text(devtools_texts::edit),
      [this, page, id, property, current, apply] {
        editInline(page, QPointer<QWidget>(window()), QStringLiteral("devtools-layout-edit"), id, property, current,
                   apply);
      },
      widget());
  edit->setObjectName(QStringLiteral("devtools-layout-edit-") + property);
  row->addWidget(name);
  row->addWidget(select, 1);
  row->addWidget(edit);
  column()->addLayout(row);
}

// ---- Fonts ----

BrowserFontsView::BrowserFontsView(std::shared_ptr<WebPage> page, QWidget* parent)
    : BrowserDetailsList(QStringLiteral("devtools-fonts"), parent), page_(std::move(page)) {
  // The first build shows the heading and the reload button right away; load() then asks the page
  // and builds again with the answer.
  build();
  load();
}

void BrowserFontsView::setDetails(ElementDetailsPtr details) {
  details_ = std::move(details);
  // Only the element's part changes, so the fonts already loaded are shown again without asking
  // the page.
  build();
}

QCoro::Task<void> BrowserFontsView::load() {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<QList<FontInfo>> asking = page_->inspector().fonts();
  QList<FontInfo> fonts = co_await std::move(asking);
  // The view may have been closed while the page was asked, and its members must not be touched
  // then.
  if (guard.gone()) co_return;
  fonts_ = std::move(fonts);
  build();
}

void BrowserFontsView::build() {
  clear();
  const AppLocalizations& t = AppLocalizations::of(this);
  QWidget* body = widget();
  if (details_) {
    column()->addWidget(text(
        t.text(elementFont), [](const Vo& vo) { return vo.type.label(); }, body));
    auto* badges = new QWidget(body);
    badges->setObjectName(QStringLiteral("devtools-font-stack"));
    auto* flow = new VoFlowLayout(badges, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    // Only the first family of the stack gets the badge's flag.
    for (int i = 0; i < details_->fonts.size(); ++i) flow->addWidget(new VoBadge(details_->fonts[i], i == 0, badges));
    column()->addWidget(badges);
    QStringList metrics;
    // Gives a line such as "16px  400  24px  normal". A missing property leaves an empty piece,
    // and the trim removes the blanks this makes at either end.
    for (const char* name : {"font-size", "font-weight", "line-height", "letter-spacing"})
      metrics << computedOf(*details_, QString::fromLatin1(name));
    column()->addWidget(text(metrics.join(QStringLiteral("  ")).trimmed(), muted, body));
  }
  auto* head = new QHBoxLayout;
  head->addWidget(text(
                      t.text(devtools_texts::pageFonts), [](const Vo& vo) { return vo.type.label(); }, body),
                  1);
  auto* reloadButton = new VoButton(
      t.text(reload), [this] { load(); }, VoButtonVariant::ghost, body);
  reloadButton->setSmall(true);
  reloadButton->setObjectName(QStringLiteral("devtools-fonts-reload"));
  head->addWidget(reloadButton);
  column()->addLayout(head);
  // No value in the optional means the page has not answered yet, while an empty list is an
  // answer. The note that nothing is here appears only for the second, so it does not flash up
  // during the first load.
  if (fonts_ && fonts_->isEmpty()) {
    auto* none = text(
        t.text(nothingHere), [](const Vo& vo) { return vo.type.bodyMuted(); }, body);
    none->setAlignment(Qt::AlignCenter);
    column()->addWidget(none);
  }
  for (const FontInfo& font : fonts_.value_or(QList<FontInfo>{})) {
    auto* row = new QWidget(body);
    row->setObjectName(QStringLiteral("devtools-font-") + font.family);
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 2, 0, 0);
    lines->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(kGap);
    line->addWidget(text(
                        font.family, [](const Vo& vo) { return vo.type.ui(13, vo.colors.ink, 500); }, row),
                    1);
    // The trim drops the joining space when the weight or the style is empty.
    line->addWidget(text((font.weight + QLatin1Char(' ') + font.style).trimmed(), muted, row));
    line->addWidget(new VoBadge(font.status, false, row));
    auto* uses = text(t.count(fontUses, font.uses), muted, row);
    uses->setObjectName(QStringLiteral("devtools-font-uses"));
    uses->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A fixed width with right alignment lines the counts up as a column across the rows, which
    // are separate layouts.
    uses->setFixedWidth(kFontUsesWidth);
    line->addWidget(uses);
    lines->addLayout(line);
    column()->addWidget(ruled(row));
  }
  // Has to come last, as the widget to focus must exist by now.
  restoreFocus();
}

// ---- Animations ----

BrowserAnimationsView::BrowserAnimationsView(std::shared_ptr<WebPage> page, QWidget* parent)
    : BrowserDetailsList(QStringLiteral("devtools-animations"), parent), page_(std::move(page)) {
  build();
  load();
}

QCoro::Task<void> BrowserAnimationsView::load() {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<QList<PageAnimation>> asking = page_->inspector().animations();
  QList<PageAnimation> all = co_await std::move(asking);
  if (guard.gone()) co_return;
  animations_ = std::move(all);
  build();
}

QCoro::Task<void> BrowserAnimationsView::control(QString action, std::optional<int> index,
                                                 std::optional<double> value) {
  const LifetimeGuard guard = life_.guard();
  // Without an index the action is meant for all animations, with one for a single row. The value
  // is used for the rate. The list is loaded again afterwards, because the times and states shown
  // were read before the action.
  QCoro::Task<std::optional<Json>> sending = page_->inspector().animationControl(std::move(action), index, value);
  co_await std::move(sending);
  if (guard.gone()) co_return;
  QCoro::Task<void> loading = load();
  co_await std::move(loading);
}

void BrowserAnimationsView::chooseRate(double rate) {
  rate_ = rate;
  // The chosen rate is stored and drawn before the page is asked, so the control reacts at once.
  // This rebuild removes the very control whose handler is running, which works because clear()
  // defers the deletion. The rate shown is the view's own and is not read back from the page.
  build();
  control(QStringLiteral("rate"), std::nullopt, rate);
}

void BrowserAnimationsView::build() {
  clear();
  const AppLocalizations& t = AppLocalizations::of(this);
  QWidget* body = widget();
  auto* bar = new QHBoxLayout;
  bar->setSpacing(kGap);
  // The name serves twice, as the command sent to the page and as the end of the object name, so
  // it cannot be changed for looks. The click handler copies it, since it outlives this helper.
  const auto action = [&](const Text& label, BrowserIcon icon, const QString& name) {
    auto* button = new VoButton(
        t.text(label), [this, name] { control(name, std::nullopt, std::nullopt); }, VoButtonVariant::secondary, body);
    button->setSmall(true);
    button->setIcon(browserIcon(icon));
    button->setObjectName(QStringLiteral("devtools-anim-all-") + name);
    bar->addWidget(button);
  };
  action(pause, BrowserIcon::radioOff, QStringLiteral("pause"));
  action(play, BrowserIcon::forward, QStringLiteral("play"));
  action(restart, BrowserIcon::reload, QStringLiteral("restart"));
  bar->addSpacing(kGap);
  bar->addWidget(text(t.text(speed), muted, body));
  // Values and labels are matched by position, so both lists must keep the same length and order.
  auto* rates = new VoSegmented<double>(
      {0.1, 0.25, 0.5, 1.0, 2.0}, rate_,
      {QStringLiteral("10%"), QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("1×"), QStringLiteral("2×")},
      [this](const double& rate) { chooseRate(rate); }, body);
  rates->setObjectName(QStringLiteral("devtools-anim-rate"));
  // At least 200 pixels, wider when the words need it: the rates stay side by side.
  rates->setFixedWidth(std::max(200, rates->sizeHint().width()));
  bar->addWidget(rates);
  bar->addStretch(1);
  auto* again = iconButton(
      browserIcon(BrowserIcon::reload), t.text(reload), [this] { load(); }, body);
  again->setObjectName(QStringLiteral("devtools-anim-reload"));
  bar->addWidget(again);
  column()->addLayout(bar);
  // As in the fonts tab, the note waits for an answer; until then there is neither a note nor a
  // row.
  if (animations_ && animations_->isEmpty()) {
    auto* none = voWrapping(text(
        t.text(noAnimation), [](const Vo& vo) { return vo.type.bodyMuted(); }, body));
    none->setObjectName(QStringLiteral("devtools-anim-none"));
    none->setAlignment(Qt::AlignCenter);
    column()->addWidget(none);
  }
  for (const PageAnimation& a : animations_.value_or(QList<PageAnimation>{})) {
    auto* row = new QWidget(body);
    row->setObjectName(QStringLiteral("devtools-anim-") + QString::number(a.i));
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 2, 0, 0);
    lines->setSpacing(3);
    auto* top = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* names = new QHBoxLayout;
    names->setSpacing(kGap);
    names->addWidget(text(
        a.name, [](const Vo& vo) { return vo.type.ui(12, vo.colors.ink, 600); }, row));
    names->addWidget(text(a.target, monoMuted, row), 1);
    texts->addLayout(names);
    // A duration of zero gives an empty bar instead of a division by zero. Otherwise 250 of 1000
    // ms gives 0.25, and a time past the end or before the start is held at 1 or 0, which the
    // bar's painting relies on.
    texts->addWidget(new Progress(a.duration > 0 ? std::clamp(a.currentTime / a.duration, 0.0, 1.0) : 0.0, row));
    QString rateText = QString::number(a.rate);
    // Whole rates get a decimal so that they read like the others: 1 becomes "1.0", while 0.25
    // stays as it is. A full line is then "250 / 1000 ms  ·  running  ·  1.0×".
    if (!rateText.contains(QLatin1Char('.'))) rateText += QStringLiteral(".0");
    auto* info = text(QString::number(std::lround(a.currentTime)) + QStringLiteral(" / ") +
                          QString::number(std::lround(a.duration)) + QStringLiteral(" ms  ·  ") + a.playState +
                          QStringLiteral("  ·  ") + rateText + QStringLiteral("×"),
                      muted, row);
    info->setObjectName(QStringLiteral("devtools-anim-info"));
    texts->addWidget(info);
    top->addLayout(texts, 1);
    // Every state other than "running", such as paused or finished, offers play. The click handler
    // keeps the state seen at build time; after its action the reload builds the row anew with the
    // other icon.
    const bool running = a.playState == QLatin1String("running");
    // The animation is a reference into a list that lives only as long as this loop, so the
    // handlers copy the index. It is the page's own index of the animation, not the position of
    // the row.
    const int i = a.i;
    auto* toggle = iconButton(
        browserIcon(running ? BrowserIcon::radioOff : BrowserIcon::forward), t.text(running ? pause : play),
        [this, running, i] { control(running ? QStringLiteral("pause") : QStringLiteral("play"), i, std::nullopt); },
        row);
    toggle->setObjectName(QStringLiteral("devtools-anim-toggle"));
    auto* replay = iconButton(
        browserIcon(BrowserIcon::reload), t.text(restart),
        [this, i] { control(QStringLiteral("restart"), i, std::nullopt); }, row);
    replay->setObjectName(QStringLiteral("devtools-anim-restart"));
    top->addWidget(toggle);
    top->addWidget(replay);
    lines->addLayout(top);
    column()->addWidget(ruled(row));
  }
  restoreFocus();
}

}  // namespace quorindal
