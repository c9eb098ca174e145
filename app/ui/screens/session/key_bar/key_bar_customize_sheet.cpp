/*
 * Builds the sheet in which the keys of the key bar are reordered, removed, added and restored.
 * Each edit takes the same round: a new id list, or a reset, goes to the device settings, and the
 * followed setting calls rebuild, which replaces the rows and chips and is the only place that
 * changes ids_. During a drag the layout is switched off and rows are moved by hand, with glide_
 * animating positions and lift_ the raised look. A drop still settling is carried over to the row
 * that replaces it.
 */
#include "ui/screens/session/key_bar/key_bar_customize_sheet.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/device_settings.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/session/key_bar/key_bar_texts.h"
#include "ui/screens/session/key_bar/phone_key_bar.h"
#include "ui/screens/session/phone/phone_icons.h"
#include "ui/screens/session/session_metrics.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/util/discard_widget.h"
#include "ui/widgets/vo_flow_layout.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_link_button.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_sheet.h"
#include "ui/widgets/vo_text.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace quorindal {

namespace {

constexpr int kSheetWidth = 420;
constexpr int kDragMs = 200;
// A window 600 wide or more gets the sheet at its right side, one of 599 at the bottom.
constexpr int kSideBreakpoint = 600;

VoTextStyle capStyle(const Vo& vo, const QColor& color) { return vo.type.mono(vo.type.sizeSm(), color, 500); }

const Text& familyTitle(KeyBarFamily family) {
  switch (family) {
    case KeyBarFamily::control:
      return key_bar_texts::familyControl;
    case KeyBarFamily::navigation:
      return key_bar_texts::familyNavigation;
    case KeyBarFamily::function:
      return key_bar_texts::familyFunction;
    case KeyBarFamily::symbols:
      return key_bar_texts::familySymbols;
    case KeyBarFamily::shortcuts:
      // Leaves the switch for the return below it, so that every path of the function ends in a
      // title.
      break;
  }
  return key_bar_texts::familyShortcuts;
}

DeviceSettingsController& deviceOf(const QWidget* view) {
  return *ProviderScope::of(view).read(deviceSettingsProvider);
}

// The key as its cap shows it: the icon, or the name in the monospaced style.
class KeyCapView : public QWidget {
 public:
  explicit KeyCapView(KeyBarKey key, QWidget* parent = nullptr) : QWidget(parent), key_(std::move(key)) {
    voWatch(this);
  }
  QSize sizeHint() const override {
    // An icon takes 18 pixels; a label is measured and rounded up so that no fraction is cut off.
    // With 16 of padding, a label 20.3 wide gives 37 and is raised to the minimum of 44, while one
    // 40 wide gives 56.
    int content = 18;
    if (keyBarIcon(key_).isNull()) {
      content = int(std::ceil(
          voTextWidth(keyBarLabel(AppLocalizations::inEffect(this), key_), capStyle(Vo::of(this), QColor()))));
    }
    return {std::max(44, content + 16), 30};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const Vo vo = Vo::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    voDrawBox(painter, QRectF(rect()), VoRadius::control, vo.colors.raised, vo.colors.line);
    const VoIcon icon = keyBarIcon(key_);
    if (!icon.isNull()) {
      icon.paint(painter, QRectF((width() - 18) / 2.0, (height() - 18) / 2.0, 18, 18), vo.colors.ink);
    } else {
      voDrawLine(painter, QRectF(rect()).adjusted(8, 0, -8, 0), keyBarLabel(AppLocalizations::inEffect(this), key_),
                 capStyle(vo, vo.colors.ink), Qt::AlignHCenter);
    }
  }

 private:
  KeyBarKey key_;
};

// One key on the bar: handle, cap, name, remove button.
class FavoriteRow : public QWidget {
 public:
  // The handle arrives without a parent and becomes a child of this row through the layout. It
  // depends on that, since it passes its parentWidget to the sheet as the row to drag.
  FavoriteRow(const KeyBarKey& key, QWidget* handle, std::function<void()> onRemove, QWidget* parent = nullptr)
      : QWidget(parent) {
    setObjectName(QStringLiteral("keybar-fav-") + key.id);
    auto* row = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the children off the dividing line that paintEvent draws there.
    row->setContentsMargins(0, 0, 0, 1);
    row->setSpacing(0);
    row->addWidget(handle);
    row->addWidget(new KeyCapView(key, this), 0, Qt::AlignVCenter);
    row->addSpacing(12);
    // Only keys whose cap shows an icon get their name beside it.
    auto* name = new VoText(QString(), [](const Vo& vo) { return vo.type.ui(vo.type.sizeBase(), vo.colors.ink); });
    row->addWidget(name, 1);
    auto* remove = new VoIconButton(VoGlyph::close, QString(), std::move(onRemove));
    remove->setObjectName(QStringLiteral("keybar-remove-") + key.id);
    remove->setSide(36);
    row->addWidget(remove);
    followLanguage(this, [key, name, remove](const AppLocalizations& t) {
      name->setText(key.labelKey && !keyBarIcon(key).isNull() ? keyBarLabel(t, key) : QString());
      remove->setTip(t.text(key_bar_texts::remove));
    });
    // The height depends on the theme values in effect, so it is set now and again when they
    // change.
    voWatch(this, [this] { setFixedHeight(session_ui::keyBarSheetRowHeight(Vo::of(this))); });
    setFixedHeight(session_ui::keyBarSheetRowHeight(Vo::of(this)));
  }
  // The object name is the only place where the row keeps its id: the part after the prefix
  // "keybar-fav-" is the id, so the name must not be changed.
  QString keyId() const { return objectName().mid(QStringLiteral("keybar-fav-").size()); }
  // 0 at rest, 1 while dragged: how much of the raised fill shows.
  double lift() const { return lift_; }
  void setLift(double lift) {
    lift_ = lift;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const Vo vo = Vo::of(this);
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), vo.colors.line);
    // A row at rest paints only its line and lets the sheet's background through.
    if (lift_ <= 0) return;
    // Carried: on the raised colour, framed, with a shadow at its lower edge, over the rows it
    // passes.
    painter.setRenderHint(QPainter::Antialiasing);
    // Set in by half a pixel, so that the frame, one pixel wide, falls on whole pixels and is not
    // cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The shadow fills the lowest six pixels, from clear to 12 percent ink at full lift. At a lift
    // of 0.5 its darkest point is 6 percent, so it fades along with the fill and the frame.
    QLinearGradient shadow(0, height() - 6, 0, height());
    shadow.setColorAt(0, voWithAlpha(vo.colors.ink, 0));
    shadow.setColorAt(1, voWithAlpha(vo.colors.ink, 0.12 * lift_));
    painter.setPen(Qt::NoPen);
    painter.setBrush(voWithAlpha(vo.colors.raised, lift_));
    painter.drawRoundedRect(box, VoRadius::control, VoRadius::control);
    painter.setBrush(shadow);
    painter.drawRoundedRect(box, VoRadius::control, VoRadius::control);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(voWithAlpha(vo.colors.line, lift_), 1));
    painter.drawRoundedRect(box, VoRadius::control, VoRadius::control);
  }

 private:
  double lift_ = 0;
};

// The cast is not checked. It holds because rebuild puts nothing but FavoriteRow widgets into
// favoritesLayout_.
FavoriteRow* favoriteRow(QWidget* row) { return static_cast<FavoriteRow*>(row); }

}  // namespace

// Dragging it moves its row; the row lands where it is let go.
class KeyBarDragHandle : public QWidget {
 public:
  KeyBarDragHandle(const QString& id, KeyBarCustomizeSheet* sheet) : sheet_(sheet) {
    setObjectName(QStringLiteral("keybar-handle-") + id);
    setFixedWidth(session_ui::kKeyBarSheetHandleWidth);
    setCursor(Qt::OpenHandCursor);
    voWatch(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    phoneIcon(PhoneIcon::dragHandle)
        .paint(painter, QRectF((width() - 20) / 2.0, (height() - 20) / 2.0, 20, 20), Vo::of(this).colors.inkMuted);
  }
  void mousePressEvent(QMouseEvent* event) override {
    // Other buttons go to the base class and start no drag. An accepted left press makes Qt send
    // the following moves and the release to this handle, even when the pointer leaves it.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    sheet_->dragStarted(parentWidget(), event->globalPosition().toPoint());
    event->accept();
  }
  // Passed on without a test of its own: the sheet ignores moves and releases while no row is
  // being dragged.
  void mouseMoveEvent(QMouseEvent* event) override { sheet_->dragMoved(event->globalPosition().toPoint()); }
  void mouseReleaseEvent(QMouseEvent*) override { sheet_->dragEnded(); }

 private:
  KeyBarCustomizeSheet* sheet_;
};

// --- showKeyBarCustomizeSheet

QCoro::Task<void> showKeyBarCustomizeSheet(QWidget* context) {
  if (!context || !context->window()) co_return;
  // The same flag picks the side and tells the sheet whether to scroll: at the right its list gets
  // a scroll area of its own, at the bottom it is added directly.
  const bool right = context->window()->width() >= kSideBreakpoint;
  const VoSheetOptions options{right ? VoSheetSide::right : VoSheetSide::bottom, kSheetWidth};
  QCoro::Task<std::optional<int>> showing = showVoSheet<int>(
      context,
      [right](VoModalRoute& route) {
        VoModalRoute* shown = &route;
        return new KeyBarCustomizeSheet(right, [shown] { shown->dismiss(); });
      },
      options);
  // Edits are stored as they are made, so the sheet has no result to return; this only waits until
  // it is closed.
  co_await std::move(showing);
}

// --- KeyBarCatalogChip

KeyBarCatalogChip::KeyBarCatalogChip(KeyBarKey key, bool onBar, std::function<void()> onAdd, QWidget* parent)
    : VoInteractive(parent), key_(std::move(key)), onBar_(onBar) {
  setObjectName(QStringLiteral("keybar-add-") + key_.id);
  // A key already on the bar looks selected and gets no tap action, so it cannot be added twice.
  // The state is fixed for the chip's life, and rebuild makes new chips when the bar changes.
  setSelected(onBar_);
  if (!onBar_) setOnTap(std::move(onAdd));
  followLanguage(this, [this](const AppLocalizations& t) {
    setSemanticLabel(keyBarLabel(t, key_));
    // The label may be what sets the chip's width, so a new language asks the flow layout to
    // measure it again.
    updateGeometry();
  });
}

QSize KeyBarCatalogChip::sizeHint() const {
  int content = 18;
  if (keyBarIcon(key_).isNull()) {
    content = int(std::ceil(voTextWidth(keyBarLabel(AppLocalizations::inEffect(this), key_), capStyle(vo(), {}))));
  }
  // Room for the check mark: a gap of 4 and a glyph of 14. An icon chip on the bar is thus 18 + 18
  // + 20 = 56 wide, while off the bar its 38 is raised to 44.
  if (onBar_) content += 4 + 14;
  return {std::max(44, content + 20), 32};
}

void KeyBarCatalogChip::paintContent(QPainter& painter, const VoInteractionState& state) {
  const Vo vo = this->vo();
  const QColor fill = onBar_ ? vo.colors.surface : state.pressed ? vo.colors.pressed() : vo.colors.raised;
  voDrawBox(painter, QRectF(rect()), VoRadius::control, fill, vo.colors.line);
  const QColor ink = onBar_ ? vo.colors.inkMuted : vo.colors.ink;
  const VoIcon icon = keyBarIcon(key_);
  const QString label = keyBarLabel(AppLocalizations::inEffect(this), key_);
  const qreal content = icon.isNull() ? voTextWidth(label, capStyle(vo, ink)) : 18;
  // Has to add up the same parts as sizeHint. For an icon chip on the bar, 56 wide, the content is
  // 36 and starts at 10; the check mark then runs from 32 to 46, which leaves 10 on the right as
  // well.
  const qreal total = content + (onBar_ ? 4 + 14 : 0);
  qreal x = (width() - total) / 2.0;
  if (!icon.isNull()) {
    icon.paint(painter, QRectF(x, (height() - 18) / 2.0, 18, 18), ink);
  } else {
    voDrawLine(painter, QRectF(x, 0, content + 1, height()), label, capStyle(vo, ink));
  }
  x += content;
  if (onBar_) voDrawGlyph(painter, VoGlyph::check, QRectF(x + 4, (height() - 14) / 2.0, 14, 14), vo.colors.inkMuted);
}

// --- KeyBarCustomizeSheet

KeyBarCustomizeSheet::KeyBarCustomizeSheet(bool scrolls, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), glide_(new QVariantAnimation(this)), lift_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("keybar-customize"));
  // One animation from 0 to 1 drives all gliding rows, each between its own two positions. A row
  // going from 40 to 80 stands at 50 when the eased value is 0.25.
  glide_->setStartValue(0.0);
  glide_->setEndValue(1.0);
  glide_->setEasingCurve(QEasingCurve::OutCubic);
  connect(glide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    const double t = value.toDouble();
    for (const Glide& glide : glides_) {
      if (glide.row) glide.row->move(glide.row->x(), int(std::lround(glide.from + (glide.to - glide.from) * t)));
    }
  });
  connect(lift_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    if (lifted_) favoriteRow(lifted_)->setLift(value.toDouble());
  });
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  column->addWidget(
      new VoSheetHeader(t.text(key_bar_texts::customize), t.text(key_bar_texts::dragToReorder), std::move(onClose)));

  auto* list = new QWidget;
  // The name keybar-scroll goes to the scroll area when there is one, and to the list itself
  // otherwise.
  list->setObjectName(scrolls ? QStringLiteral("keybar-list") : QStringLiteral("keybar-scroll"));
  auto* content = new QVBoxLayout(list);
  content->setContentsMargins(16, 12, 16, 24);
  content->setSpacing(0);
  const auto label = [](const Text& text) {
    auto* heading = new VoText(QString(), [](const Vo& vo) { return vo.type.label(); });
    // The text is captured by reference, so this helper may only be given texts that outlive the
    // sheet.
    followLanguage(heading, [heading, &text](const AppLocalizations& l10n) { heading->setText(l10n.text(text)); });
    return heading;
  };
  content->addWidget(label(key_bar_texts::keysShown));
  content->addSpacing(8);
  empty_ = new VoText(QString(), [](const Vo& vo) { return vo.type.ui(11, vo.colors.inkMuted); });
  empty_->setObjectName(QStringLiteral("keybar-empty"));
  empty_->setContentsMargins(0, 12, 0, 12);
  content->addWidget(empty_);
  favorites_ = new QWidget;
  favorites_->setObjectName(QStringLiteral("keybar-favorites"));
  favoritesLayout_ = new QVBoxLayout(favorites_);
  favoritesLayout_->setContentsMargins(0, 0, 0, 0);
  favoritesLayout_->setSpacing(0);
  content->addWidget(favorites_);
  content->addSpacing(8);
  restore_ = new VoLinkButton;
  restore_->setObjectName(QStringLiteral("keybar-restore"));
  content->addWidget(restore_, 0, Qt::AlignLeft);
  content->addSpacing(16);
  content->addWidget(label(key_bar_texts::addKeys));
  for (const KeyBarFamily family : {KeyBarFamily::control, KeyBarFamily::navigation, KeyBarFamily::function,
                                    KeyBarFamily::symbols, KeyBarFamily::shortcuts}) {
    content->addSpacing(12);
    auto* title = new VoText(QString(), [](const Vo& vo) { return vo.type.ui(11, vo.colors.inkMuted); });
    const Text& text = familyTitle(family);
    followLanguage(title, [title, &text](const AppLocalizations& l10n) { title->setText(l10n.text(text)); });
    content->addWidget(title);
    content->addSpacing(4);
    auto* chips = new QWidget;
    // These containers stay for the life of the sheet and only their chips are replaced. rebuild
    // finds them by this name and uses the result without a null test, so both loops must cover
    // the same families and form the name alike.
    chips->setObjectName(QStringLiteral("keybar-family-%1").arg(int(family)));
    auto* flow = new VoFlowLayout(chips, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    content->addWidget(chips);
  }
  if (scrolls) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("keybar-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    voClearScrollBackground(scroll);
    column->addWidget(scroll, 1);
  } else {
    column->addWidget(list);
  }

  // Comes after all widgets are made, because rebuild uses the rows' layout, the empty text, the
  // restore link and the family containers.
  follow(this, deviceSettingsProvider, &DeviceSettingsController::state,
         [this](const DeviceSettings& settings) { rebuild(settings.keyBarKeyIds); });
  followLanguage(this, [this](const AppLocalizations& l10n) {
    empty_->setText(l10n.text(key_bar_texts::noKeys));
    restore_->setLabel(l10n.text(key_bar_texts::restoreDefault));
  });
}

// The order is that of the layout, not of the positions on screen: during a drag the two differ
// until the glides have ended.
QList<QWidget*> KeyBarCustomizeSheet::rows() const {
  QList<QWidget*> widgets;
  for (int i = 0; i < favoritesLayout_->count(); ++i) {
    if (QWidget* widget = favoritesLayout_->itemAt(i)->widget()) widgets << widget;
  }
  return widgets;
}

void KeyBarCustomizeSheet::rebuild(const std::optional<QStringList>& stored) {
  // No stored list means the default keys, which is not the same as a stored empty list: that one
  // is the user's own choice and can be restored to the default.
  isDefault_ = !stored.has_value();
  ids_.clear();
  const QList<KeyBarKey> keys = keyBarKeysFor(stored);
  for (const KeyBarKey& key : keys) ids_ << key.id;
  // Any drag ends here, since the row it holds is about to be discarded. The layout may still be
  // off from dragStarted and has to be on again to place the new rows.
  dragged_ = nullptr;
  dragFrom_ = -1;
  favoritesLayout_->setEnabled(true);
  // A row still settling from a drop carries on from where it is in the row that replaces it.
  QString settlingId;
  int settlingY = 0;
  // Lift, id and position are read before the animations stop and lifted_ is cleared, as the old
  // row cannot be found afterwards.
  const double settlingLift = lifted_ ? favoriteRow(lifted_)->lift() : 0;
  if (lifted_ && lift_->state() == QAbstractAnimation::Running) {
    settlingId = favoriteRow(lifted_)->keyId();
    settlingY = lifted_->y();
  }
  glide_->stop();
  lift_->stop();
  glides_.clear();
  lifted_ = nullptr;

  while (QLayoutItem* item = favoritesLayout_->takeAt(0)) {
    // A click on a row's own remove button can lead here, so the row is handed to discardWidget
    // and not deleted on the spot. The layout item is a separate object and is deleted below.
    if (QWidget* widget = item->widget()) discardWidget(widget);
    delete item;
  }
  for (const KeyBarKey& key : keys) {
    const QString id = key.id;
    auto* handle = new KeyBarDragHandle(id, this);
    // Made inside the list, so that its height follows the density in effect there.
    auto* row = new FavoriteRow(
        key, handle,
        [this, id] {
          // Edits a copy; ids_ itself changes only when the stored setting comes back through
          // rebuild.
          QStringList next = ids_;
          next.removeAll(id);
          setIds(next);
        },
        favorites_);
    favoritesLayout_->addWidget(row);
    // A widget added to a parent already on screen starts hidden, and a hidden one takes no room
    // in a Qt layout. The row therefore has to be shown before the positions are worked out
    // further down.
    row->show();
  }
  empty_->setVisible(keys.isEmpty());
  favorites_->setVisible(!keys.isEmpty());
  restore_->setMuted(isDefault_);
  // With the default in effect there is nothing to restore, so the link is muted and loses its
  // action.
  if (isDefault_) {
    restore_->setOnPressed({});
  } else {
    restore_->setOnPressed([this] { deviceOf(this).resetKeyBarKeys(); });
  }

  for (KeyBarCatalogChip* chip : chips_) discardWidget(chip);
  chips_.clear();
  for (const KeyBarFamily family : {KeyBarFamily::control, KeyBarFamily::navigation, KeyBarFamily::function,
                                    KeyBarFamily::symbols, KeyBarFamily::shortcuts}) {
    auto* chips = findChild<QWidget*>(QStringLiteral("keybar-family-%1").arg(int(family)));
    for (const KeyBarKey& key : KeyBarKeys::family(family)) {
      const QString id = key.id;
      auto* chip = new KeyBarCatalogChip(
          key, ids_.contains(id), [this, id] { setIds(ids_ + QStringList{id}); }, chips);
      chips->layout()->addWidget(chip);
      chip->show();
      chips_ << chip;
    }
  }
  // Another number of rows or chips changes the height the sheet needs.
  if (VoModalRoute* route = VoModalRoute::of(this)) route->relayout();
  if (!settlingId.isEmpty()) {
    // Forces the layout to place the new rows now, because the settling row's final position is
    // read from it. If the old row stood at 70 and the new one belongs at 96, the new one is put
    // back to 70 and glides to 96, its lift sinking from where it was.
    favoritesLayout_->invalidate();
    favoritesLayout_->activate();
    for (QWidget* row : rows()) {
      if (favoriteRow(row)->keyId() != settlingId) continue;
      const int to = row->y();
      row->move(row->x(), settlingY);
      favoriteRow(row)->setLift(settlingLift);
      glideTo({{row, to}});
      setLift(row, 0);
    }
  }
}

// Adds up row heights instead of reading positions, which are in motion during a glide. Three rows
// of 48 give 0, 48 and 96. This relies on the layout having no spacing between rows.
QList<int> KeyBarCustomizeSheet::slotTops() const {
  QList<int> tops;
  int y = favoritesLayout_->contentsMargins().top();
  for (QWidget* row : rows()) {
    tops << y;
    y += row->height();
  }
  return tops;
}

// Replaces whatever glide is running: a row that was moving and is not among the targets stops
// where it is. The theme may give a duration of 0, and rows then jump to their places at once.
void KeyBarCustomizeSheet::glideTo(const QList<QPair<QWidget*, int>>& targets) {
  glide_->stop();
  glides_.clear();
  const int ms = Vo::of(this).motion.duration(kDragMs);
  for (const auto& [row, to] : targets) {
    if (ms == 0) {
      row->move(row->x(), to);
    } else if (row->y() != to) {
      glides_.append({row, row->y(), to});
    }
  }
  // Rows already in place are left out, so there may be nothing left to animate.
  if (glides_.isEmpty()) return;
  glide_->setDuration(ms);
  glide_->start();
}

// One row at a time has a running lift, and a new call takes the animation over. It starts from
// the row's present lift, so a row picked up while still sinking rises again without a jump.
void KeyBarCustomizeSheet::setLift(QWidget* row, double to) {
  lift_->stop();
  lifted_ = row;
  const int ms = Vo::of(this).motion.duration(kDragMs);
  if (ms == 0) {
    favoriteRow(row)->setLift(to);
    return;
  }
  lift_->setStartValue(favoriteRow(row)->lift());
  lift_->setEndValue(to);
  lift_->setDuration(ms);
  lift_->start();
}

void KeyBarCustomizeSheet::setIds(const QStringList& ids) { deviceOf(this).setKeyBarKeys(ids); }

void KeyBarCustomizeSheet::moveRow(int from, int to) {
  // A drop on the row's old place ends here: nothing is stored and no rebuild follows.
  if (from < 0 || from >= ids_.size() || to < 0 || to >= ids_.size() || from == to) return;
  QStringList next = ids_;
  // The target is the index in the finished list: moving 0 to 2 in a, b, c, d gives b, c, a, d.
  // That matches what rows() reports after the drag has reordered the layout.
  next.move(from, to);
  setIds(next);
}

void KeyBarCustomizeSheet::dragStarted(QWidget* row, QPoint globalPos) {
  // The rows are placed by hand while one is carried; the layout takes over again at the drop.
  favoritesLayout_->activate();
  favoritesLayout_->setEnabled(false);
  dragged_ = row;
  dragFrom_ = int(rows().indexOf(row));
  // Keeps the grabbed point under the pointer. With the pointer at 130 and the row at 96 the
  // offset is 34, so a move to 150 puts the row at 116.
  grabOffset_ = favorites_->mapFromGlobal(globalPos).y() - row->y();
  // Paints the carried row above its neighbours; the order in the layout is not touched by this.
  row->raise();
  setLift(row, 1);
}

void KeyBarCustomizeSheet::dragMoved(QPoint globalPos) {
  if (!dragged_) return;
  // The row follows the finger, within the list.
  const int height = dragged_->height();
  // The lowest top that keeps the row inside the list: with three rows of 48 it is 96 + 48 - 48 =
  // 96. It is held at 0 or more, because std::clamp needs its upper bound not to be below the
  // lower one.
  const int bottom = std::max(0, slotTops().value(rows().size() - 1) + rows().last()->height() - height);
  const int top = std::clamp(favorites_->mapFromGlobal(globalPos).y() - grabOffset_, 0, bottom);
  // A glide left from an earlier drop would pull the row away from the pointer.
  glides_.removeIf([this](const Glide& glide) { return glide.row == dragged_; });
  dragged_->move(dragged_->x(), top);
  // Its place: after every other row whose middle the finger has passed.
  const int pointer = favorites_->mapFromGlobal(globalPos).y();
  const QList<int> slots = slotTops();
  const QList<QWidget*> current = rows();
  int target = 0;
  for (qsizetype i = 0; i < current.size(); ++i) {
    // With rows of 48 and the first one dragged, a pointer at 125 has passed the middles at 72 and
    // 120, so the target is 2. After the move those two rows have their middles at 24 and 72, so
    // the row goes back up only once the pointer is at 72 or above; small movements near an edge
    // do not make rows swap to and fro.
    if (current[i] != dragged_ && slots[i] + current[i]->height() / 2 < pointer) ++target;
  }
  if (favoritesLayout_->indexOf(dragged_) == target) return;
  // With the layout switched off this changes only the order, not where any row stands.
  favoritesLayout_->removeWidget(dragged_);
  favoritesLayout_->insertWidget(target, dragged_);
  // The others make room.
  QList<QPair<QWidget*, int>> targets;
  // Computed again, since the tops taken above belong to the order before the move.
  const QList<int> tops = slotTops();
  const QList<QWidget*> ordered = rows();
  for (qsizetype i = 0; i < ordered.size(); ++i) {
    if (ordered[i] != dragged_) targets.append({ordered[i], tops[i]});
  }
  glideTo(targets);
}

void KeyBarCustomizeSheet::dragEnded() {
  if (!dragged_) return;
  QWidget* row = dragged_;
  // The layout already has the new order, so the row's index in it is the place it was dropped at.
  const int to = int(rows().indexOf(row));
  const int from = dragFrom_;
  dragged_ = nullptr;
  dragFrom_ = -1;
  // The others reach their places at once; the dropped row settles into its own.
  glide_->stop();
  for (const Glide& glide : glides_) {
    if (glide.row) glide.row->move(glide.row->x(), glide.to);
  }
  favoritesLayout_->setEnabled(true);
  // The settling starts before the new order is stored. Storing it can bring on a rebuild that
  // discards this row, and rebuild carries the movement over only if it finds lifted_ set and
  // lift_ running. When the place has not changed, the glide simply ends on this same row.
  glideTo({{row, slotTops().value(to)}});
  setLift(row, 0);
  moveRow(from, to);
}

}  // namespace quorindal
