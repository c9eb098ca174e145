/*
 * Builds the shared pieces of the vault pages. Texts from the catalogue start empty and are filled
 * by the follow helpers, which set them again at a language switch; the style functions are handed
 * on so that a widget can ask for its style itself. The centred column recomputes its side margins
 * at each resize. Widgets made without a parent get one from the layout they are put in.
 */
#include "ui/screens/vault/vault_page_parts.h"

#include "ui/screens/vault/vault_metrics.h"
#include "ui/screens/vault/vault_texts.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_radius.h"
#include "ui/widgets/signal_mark.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_surface.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace quorindal {

CentredColumn::CentredColumn(int maxWidth, QWidget* parent) : QScrollArea(parent), maxWidth_(maxWidth) {
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);  // the controls on the page take the focus, not the page
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  voClearScrollBackground(this);
  auto* inner = new QWidget;
  inner->setAutoFillBackground(false);
  // One vertical layout straight under the scroll area, so that wrapped texts get the height
  // they need at the width given (their height follows their width); the side margins centre it.
  column_ = new QVBoxLayout(inner);
  column_->setSpacing(vault::kPageGap);
  column_->setContentsMargins(vault::kPageSide, vault::kPageVertical, vault::kPageSide, vault::kPageVertical);
  // The layout is in place before this call, as QScrollArea needs it; from here on the scroll area
  // owns the inner widget.
  setWidget(inner);
}

void CentredColumn::resizeEvent(QResizeEvent* event) {
  // Half of the spare width goes to each side, but never less than kPageSide. With a maximum of
  // 640, a width of 1000 gives 180 a side; a width of 600 gives -20, so 24 is used and the column
  // is 552 wide.
  const int side = std::max(vault::kPageSide, (event->size().width() - maxWidth_) / 2);
  // Set before the base class resizes the inner widget, so that its layout already works with the
  // new margins.
  column_->setContentsMargins(side, vault::kPageVertical, side, vault::kPageVertical);
  QScrollArea::resizeEvent(event);
}

VoText* wrappedText(const QString& text, VoText::StyleOf style, QWidget* parent) {
  return voWrapping(new VoText(text, std::move(style), parent));
}

VoText* wrappedText(const Text& text, VoText::StyleOf style, QWidget* parent) {
  return followText(wrappedText(QString(), std::move(style), parent), text, &VoText::setText);
}

VoText* followedText(const Text& text, VoText::StyleOf style, QWidget* parent) {
  return followText(new VoText(QString(), std::move(style), parent), text, &VoText::setText);
}

VoText* errorText(QWidget* parent) {
  auto* text = wrappedText(
      QString(), [](const Vo& vo) { return vo.type.small().withColor(vo.colors.danger); }, parent);
  // Hidden from the start, so an empty error takes no room in the layout; showError() brings it
  // up.
  text->setVisible(false);
  return text;
}

void showError(VoText* text, const QString& message) {
  text->setText(message);
  // An empty message hides the text again, so callers clear an error by passing an empty string.
  text->setVisible(!message.isEmpty());
}

QWidget* productHeader(QWidget* parent) {
  auto* header = new QWidget(parent);
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(0, 0, 0, 8);
  column->setSpacing(8);
  column->addWidget(followedText(vault_texts::productName, [](const Vo& vo) { return vo.type.title(); }));
  column->addWidget(new SignalMark(56));
  return header;
}

QWidget* framedNote(Words words, bool danger, QWidget* parent) {
  auto* box = new VoSurface(parent);
  // The flag is captured by value because the surface keeps the function and calls it after this
  // one has returned.
  box->setBorder([danger](const VoColors& c) { return danger ? c.danger : c.line; }, VoSurface::all);
  box->setRadius(VoRadius::control);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(vault::kNoteSide, vault::kNoteVertical, vault::kNoteSide, vault::kNoteVertical);
  column->addWidget(followWords(wrappedText(QString(), [](const Vo& vo) { return vo.type.small(); }), std::move(words),
                                &VoText::setText));
  return box;
}

QWidget* framedNote(const Text& text, bool danger, QWidget* parent) {
  return framedNote(wordsOf(text), danger, parent);
}

// The stretch in front takes the spare width. The row has no parent, so the caller has to add it
// to a layout, which then owns it and gives the widgets their parent.
QBoxLayout* rightAlignedRow(std::initializer_list<QWidget*> widgets) {
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->addStretch();
  for (QWidget* widget : widgets) row->addWidget(widget);
  return row;
}

void retellInEachLanguage(QWidget* dialog, std::function<void()> retell) {
  followLanguage(dialog, [dialog, retell = std::move(retell)](const AppLocalizations&) {
    // The texts change first, because the route has to measure the new ones. A dialog that stands
    // in no route gets null here and only its texts change.
    retell();
    if (VoModalRoute* route = VoModalRoute::of(dialog)) route->relayout();
  });
}

QWidget* hairline(QWidget* parent) {
  auto* line = new VoSurface(parent);
  line->setFill([](const VoColors& c) { return c.line; });
  line->setFixedHeight(1);
  return line;
}

}  // namespace quorindal
