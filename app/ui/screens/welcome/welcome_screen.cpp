/*
 * Builds the first page a user chooses from: a header, a tagline and a column of clickable cards.
 * Each card only records a WelcomeChoice in welcomeChoiceProvider; the page does not navigate by
 * itself, so whatever comes next depends on that value. The two account cards are added only if
 * the engine has an account service, which is checked once while the page is built.
 */
#include "ui/screens/welcome/welcome_screen.h"

#include "l10n/follow_text.h"

#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/vault/vault_page_parts.h"
#include "ui/screens/welcome/welcome_metrics.h"
#include "ui/screens/welcome/welcome_texts.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_radius.h"
#include "ui/widgets/vo_icon.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorindal {

using namespace welcome_texts;

namespace {

// The icons are strokes on a small grid shared by the three functions here, with coordinates
// between 1.5 and 15.5. A new one should keep to that range to match their size.
VoIcon laptopIcon() {
  QPainterPath p;
  p.addRoundedRect(QRectF(3, 3.5, 10, 7), 1, 1);
  p.moveTo(1.5, 12.5), p.lineTo(14.5, 12.5);
  return VoIcon::drawing(p);
}

VoIcon personPlusIcon() {
  QPainterPath p;
  p.addEllipse(QRectF(3.5, 2, 5, 5));
  p.moveTo(1.5, 14), p.cubicTo(1.5, 10.5, 3.5, 9, 6, 9), p.cubicTo(8.5, 9, 10.5, 10.5, 10.5, 14);
  p.moveTo(13, 5), p.lineTo(13, 10), p.moveTo(10.5, 7.5), p.lineTo(15.5, 7.5);
  return VoIcon::drawing(p);
}

VoIcon signInIcon() {
  QPainterPath p;
  p.moveTo(9, 2.5), p.lineTo(13.5, 2.5), p.lineTo(13.5, 13.5), p.lineTo(9, 13.5);
  p.moveTo(2, 8), p.lineTo(10, 8);
  p.moveTo(7, 5), p.lineTo(10, 8), p.lineTo(7, 11);
  return VoIcon::drawing(p);
}

// One way in: a card with its title over a one-line body and a chevron; its border strengthens
// while hovered or focused, its background darkens while hovered or pressed.
class ChoiceCard : public VoInteractive {
 public:
  ChoiceCard(const VoIcon& icon, const Text& title, const Text& body, std::function<void()> onTap) {
    // The label is tied to the title's text, so assistive technology is given the same words as
    // the card shows, in the same language.
    followText(this, title, &ChoiceCard::setSemanticLabel);
    setOnTap(std::move(onTap));
    setFocusable(true);
    auto* row = new QHBoxLayout(this);
    // The right margin is 36 while the chevron starts 28 from the edge, which leaves 8 between the
    // text and the chevron. The chevron is painted and not part of the layout, so only this margin
    // keeps the text off it.
    row->setContentsMargins(welcome::kChoiceLeft, welcome::kChoiceVertical, welcome::kChoiceRight,
                            welcome::kChoiceVertical);
    row->setSpacing(welcome::kChoiceGap);
    auto* glyph = new VoIconView(icon, welcome::kChoiceIcon, [](const Vo& vo) { return vo.colors.ink; });
    glyph->setObjectName("welcome-choice-icon");
    row->addWidget(glyph, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(welcome::kChoiceLineGap);
    column->addWidget(followedText(title, [](const Vo& vo) { return vo.type.bodyStrong(); }));
    column->addWidget(followedText(body, [](const Vo& vo) { return vo.type.smallMuted(); }));
    row->addLayout(column);
  }

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override {
    const Vo v = vo();
    const QColor fill = state.pressed || state.hovered ? v.colors.hover() : QColor();
    const QColor border = state.hovered || state.focused ? v.colors.lineStrong() : v.colors.line;
    // A one-pixel line is centred on its path, so the box is pulled in by half a pixel on each
    // side. Without that, the outer half of the border would be cut off at the widget's edge.
    voDrawBox(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), VoRadius::control, fill, border, 1);
    // On a card 440 wide and 60 high, the chevron's square starts at x 412 and y 22 and ends 12
    // before the right edge.
    voDrawGlyph(painter, VoGlyph::chevronRight,
                QRectF(width() - welcome::kChevronRight, (height() - welcome::kChevron) / 2.0, welcome::kChevron,
                       welcome::kChevron),
                v.colors.inkMuted);
  }
};

}  // namespace

WelcomeScreen::WelcomeScreen(QWidget* parent) : QWidget(parent) {
  setObjectName("welcome");
  auto* page = new CentredColumn(welcome::kPageWidth, this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(page);
  QVBoxLayout* column = page->column();
  column->addWidget(productHeader(parent));
  column->addWidget(wrappedText(tagline, [](const Vo& vo) { return vo.type.bodyMuted(); }));
  column->addSpacing(welcome::kTaglineBelow);
  auto* local = new ChoiceCard(laptopIcon(), localTitle, localBody, [this] {
    ProviderScope::of(this).read(welcomeChoiceProvider)->set(WelcomeChoice::local);
  });
  local->setObjectName("welcome-local");
  local->setAutofocus(true);  // keyboard first: Return takes the first way in
  column->addWidget(local);
  // The account's ways in, where the build has the account service.
  if (ProviderScope::of(parent).read(engineProvider)->account) {
    auto* create = new ChoiceCard(personPlusIcon(), createTitle, createBody, [this] {
      ProviderScope::of(this).read(welcomeChoiceProvider)->set(WelcomeChoice::createAccount);
    });
    create->setObjectName("welcome-create-account");
    column->addWidget(create);
    auto* signIn = new ChoiceCard(signInIcon(), signInTitle, signInBody, [this] {
      ProviderScope::of(this).read(welcomeChoiceProvider)->set(WelcomeChoice::signIn);
    });
    signIn->setObjectName("welcome-sign-in");
    column->addWidget(signIn);
  }
  // Takes up the height left over, so the cards stay together below the tagline however many there
  // are.
  column->addStretch();
}

}  // namespace quorindal
