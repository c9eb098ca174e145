/*
 * Shows the app themes as a grid of tappable cards, each with a small painted window in its
 * theme's colours. The gallery makes its cards once; after that a change of settings, filter or
 * language leads to refresh(), which asks the model for the list to show, fills and reveals the
 * matching cards, and has place() set their positions. A tap only writes the setting, and the
 * selection mark comes back through the settings follower. Height and placement both work from
 * shown_, so it must be up to date before either is asked for.
 */
#include "ui/screens/settings/theme_gallery.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/app_settings.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/settings_controller.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace quorindal {
namespace {

const Text kDark{"themeGallery.dark", "dark", "sombre"};
const Text kLight{"themeGallery.light", "light", "clair"};

}  // namespace

const Provider<Notifier<ThemeFilter>> themeFilterProvider("themeFilterProvider", [](ProviderRef&) {
  return std::make_shared<Notifier<ThemeFilter>>(ThemeFilter::all);
});

namespace {

// Shared by heightFor(), resizeEvent() and paintContent(), which must agree on where the preview
// ends and the name row begins.
constexpr int kPreviewHeight = 84;

// An unknown id gets the first theme's colours, so the theme list must not be empty.
VoColors themeColors(const QString& id) {
  for (const VoColors& colors : appThemes()) {
    if (colors.id == id) return colors;
  }
  return appThemes().first();
}

// Leaves the painter without a pen and with this brush, so a caller that wants an outline
// afterwards must set both again.
void bar(QPainter& painter, qreal x, qreal y, qreal w, qreal h, const QColor& color, qreal radius = 2) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawRoundedRect(QRectF(x, y, w, h), radius, radius);
}

}  // namespace

void paintThemeMini(QPainter& painter, const QRectF& box, const VoColors& c) {
  painter.save();
  painter.setClipRect(box);
  painter.fillRect(box, c.background);
  // The side bar.
  const QRectF side(box.left(), box.top(), 40, box.height());
  painter.fillRect(side, c.surface);
  painter.fillRect(QRectF(side.right() - 1, side.top(), 1, side.height()), c.line);
  qreal y = side.top() + 8;
  const struct {
    QColor color;
    qreal w, h;
  } bars[] = {{c.ink, 18, 3}, {c.inkMuted, 22, 3}, {c.success, 28, 2}, {c.inkMuted, 20, 3}, {c.warning, 28, 2}};
  for (const auto& b : bars) {
    // The side bar is 40 wide, so the limit is 27: the 28-wide bars are cut to 27 and end 6 short
    // of the dividing line.
    bar(painter, side.left() + 6, y, std::min(b.w, side.width() - 13), b.h, b.color);
    // Each bar is followed by a gap of 5, so the five start 8, 16, 24, 31 and 39 below the top.
    y += b.h + 5;
  }
  // The content: a field, three lines of text, and a button at the bottom.
  const QRectF main(side.right() + 8, box.top() + 8, box.width() - side.width() - 16, box.height() - 14);
  painter.setPen(QPen(c.line, 1));
  painter.setBrush(c.surface);
  // The half-pixel inset puts the 1-wide pen on whole pixels. With its stroke the 7-high field
  // covers 8, which is the first 8 in the next line; the second is the gap.
  painter.drawRoundedRect(QRectF(main.left() + 0.5, main.top() + 0.5, main.width() - 1, 7), 2, 2);
  y = main.top() + 8 + 8;
  for (const auto& [color, w] : {std::pair{c.ink, 60.0}, std::pair{c.inkMuted, 44.0}, std::pair{c.inkMuted, 52.0}}) {
    // The limit matters in the split "system" preview: in a card 205 wide each half is 96.5, which
    // leaves 40.5 for the content, so all three lines end up equally long.
    bar(painter, main.left(), y, std::min(w, main.width()), 3, color);
    y += 3 + 5;
  }
  const QRectF button(main.left(), main.bottom() - 14, 28, 14);
  bar(painter, button.left(), button.top(), button.width(), button.height(), c.accent, 3);
  // 6 in from either side of the 28-wide button, and 2 high around its middle.
  bar(painter, button.left() + 6, button.center().y() - 1, 16, 2, c.onAccent);
  painter.restore();
}

ThemeCard::ThemeCard(const QString& themeId, QWidget* parent) : VoInteractive(parent), themeId_(themeId) {
  setObjectName(QStringLiteral("theme-card-") + themeId);
  setFocusRingRadius(VoRadius::surface);
  name_ = new VoText(
      {}, [](const Vo& vo) { return vo.type.bodyStrong(); }, this);
  tag_ = new VoText(
      {}, [](const Vo& vo) { return vo.type.ui(11, vo.colors.inkMuted); }, this);
  check_ = new VoIconView(
      VoGlyph::check, 14, [](const Vo& vo) { return vo.colors.ink; }, this);
  // resizeEvent() ignores its argument, so a null event serves to redo the layout when the text
  // metrics may have changed.
  voWatch(this, [this] { resizeEvent(nullptr); });
}

// The texts and the selected state must be set before the layout runs, since resizeEvent()
// measures the tag and leaves room for the check mark only on a selected card.
void ThemeCard::showTheme(const QString& name, const QString& tag, bool selected) {
  name_->setText(name);
  tag_->setText(tag);
  setSemanticLabel(name);
  setSelected(selected);
  check_->setVisible(selected);
  resizeEvent(nullptr);
  update();
}

QString ThemeCard::tagText() const { return tag_->text(); }

// Adds up the same steps as resizeEvent(): with a name line of 20 this is 6 + 84 + 8 + 20 + 2 + 6
// = 126. Change the two together, or the name row no longer fits the card.
int ThemeCard::heightFor(const Vo& vo) {
  return 6 + kPreviewHeight + 8 + int(std::ceil(vo.type.bodyStrong().lineHeightPx())) + 2 + 6;
}

void ThemeCard::resizeEvent(QResizeEvent*) {
  const int pad = 6;
  const int rowTop = pad + kPreviewHeight + 8;
  const int rowHeight = int(std::ceil(Vo::of(this).type.bodyStrong().lineHeightPx()));
  int right = width() - pad;
  if (isSelected()) {
    check_->move(right - 14, rowTop + (rowHeight - 14) / 2);
    // The tag and name lose the mark's width and a gap of 6.
    right -= 14 + 6;
  }
  // The tag takes at most half the row, so a long one can't push the name out. In a selected card
  // 205 wide, right is 179 and the tag gets no more than 86.
  const int tagWidth = std::min(tag_->sizeHint().width(), std::max(0, (right - pad) / 2));
  tag_->setGeometry(right - tagWidth, rowTop + (rowHeight - tag_->sizeHint().height()) / 2, tagWidth,
                    tag_->sizeHint().height());
  name_->setGeometry(pad, rowTop, std::max(0, right - tagWidth - pad - (tagWidth > 0 ? 6 : 0)), rowHeight);
}

void ThemeCard::paintContent(QPainter& painter, const VoInteractionState& state) {
  const Vo vo = Vo::of(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool selected = isSelected();
  const qreal border = selected ? 2 : 1;
  // Selection wins over hover, so a selected card looks the same under the pointer.
  const QColor borderColor = selected ? vo.colors.ink : state.hovered ? vo.colors.lineStrong() : vo.colors.line;
  painter.setPen(QPen(borderColor, border));
  painter.setBrush(Qt::NoBrush);
  // A pen is centred on its path, so moving in by half its width keeps the whole stroke inside the
  // card.
  const qreal inset = border / 2;
  painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), VoRadius::surface, VoRadius::surface);

  // Padding 5 when selected and 6 otherwise, so the content stays where it is.
  const QRectF preview(6, 6, width() - 12, kPreviewHeight);
  QPainterPath clip;
  clip.addRoundedRect(preview, VoRadius::control, VoRadius::control);
  painter.save();
  painter.setClipPath(clip);
  // "system" is not a theme id, and themeColors() would answer it with the first theme; it is
  // drawn instead as one light and one dark half.
  if (themeId_ == QLatin1String("system")) {
    const qreal half = preview.width() / 2;
    paintThemeMini(painter, QRectF(preview.left(), preview.top(), half, preview.height()), themeColors("papier"));
    paintThemeMini(painter, QRectF(preview.left() + half, preview.top(), half, preview.height()),
                   themeColors("graphite"));
  } else {
    paintThemeMini(painter, preview, themeColors(themeId_));
  }
  painter.restore();
}

ThemeGallery::ThemeGallery(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("theme-gallery"));
  QStringList ids{QStringLiteral("system")};
  for (const VoColors& colors : appThemes()) ids << colors.id;
  for (const QString& id : ids) {
    auto* card = new ThemeCard(id, this);
    card->setOnTap([this, id] { ProviderScope::of(this).read(settingsProvider)->setTheme(id); });
    cards_ << card;
  }
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  follow(this, settingsProvider, &SettingsController::state, [this](const AppSettings&) { refresh(); });
  follow(this, themeFilterProvider, [this](ThemeFilter) { refresh(); });
  followLanguage(this, [this](const AppLocalizations&) { refresh(); });
  voWatch(this, [this] { place(); });
}

void ThemeGallery::refresh() {
  // Without a scope above the gallery there are no settings or filter to read, so the cards stay
  // as they are.
  if (!ProviderScope::nearest(this)) return;
  ProviderContainer& container = ProviderScope::of(this);
  const AppLocalizations& l10n = AppLocalizations::inEffect(this);
  shown_ = themeGalleryCards(container.read(themeFilterProvider)->value(),
                             container.read(settingsProvider)->settings().appThemeId);
  // Cards the filter leaves out stay hidden; the loop below shows the others again.
  for (ThemeCard* card : cards_) card->hide();
  for (const ThemeCardModel& model : shown_) {
    // The "system" card stands in when no card carries the model's id.
    ThemeCard* card = cards_[0];
    for (ThemeCard* candidate : cards_) {
      if (candidate->themeId() == model.themeId) card = candidate;
    }
    QString tag;
    switch (model.tag) {
      case ThemeTag::none:
        break;
      case ThemeTag::oled:
        tag = QStringLiteral("OLED");
        break;
      case ThemeTag::dark:
        tag = l10n.text(kDark);
        break;
      case ThemeTag::light:
        tag = l10n.text(kLight);
        break;
    }
    card->showTheme(themeLabel(l10n, model.themeId), tag, model.selected);
    card->setVisible(true);
  }
  place();
  // A new filter can change the number of rows, so the parent layout has to ask for the height
  // again.
  updateGeometry();
}

QList<ThemeCard*> ThemeGallery::shownCards() const {
  QList<ThemeCard*> shown;
  for (const ThemeCardModel& model : shown_) {
    for (ThemeCard* card : cards_) {
      if (card->themeId() == model.themeId) shown << card;
    }
  }
  return shown;
}

int ThemeGallery::heightForWidth(int width) const {
  const int columns = themeGalleryColumns(width);
  // Rounds up, so a part-filled row counts: 7 cards in 3 columns give (7 + 2) / 3 = 3 rows.
  const int rows = (int(shown_.size()) + columns - 1) / columns;
  // With no rows the sum below would come to minus one gap.
  if (rows == 0) return 0;
  return rows * ThemeCard::heightFor(Vo::of(this)) + (rows - 1) * kThemeCardGap;
}

void ThemeGallery::place() {
  const int columns = themeGalleryColumns(width());
  const double cardWidth = themeCardWidth(width(), columns);
  const int cardHeight = ThemeCard::heightFor(Vo::of(this));
  const QList<ThemeCard*> shown = shownCards();
  for (int i = 0; i < shown.size(); ++i) {
    const int column = i % columns;
    const int row = i / columns;
    // Both edges are rounded from the exact position, so rounding errors don't add up along the
    // row. At 640 wide the cards span 0 to 205, 217 to 423 and 435 to 640, and the last one ends
    // exactly at the edge.
    const int left = int(std::round(column * (cardWidth + kThemeCardGap)));
    const int right = int(std::round(column * (cardWidth + kThemeCardGap) + cardWidth));
    shown[i]->setGeometry(left, row * (cardHeight + kThemeCardGap), right - left, cardHeight);
  }
}

void ThemeGallery::resizeEvent(QResizeEvent*) { place(); }

}  // namespace quorindal
